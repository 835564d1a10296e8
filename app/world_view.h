// What the front ends share to show a world: the renderer with the game's font, the
// per-frame draw list gathered from the scene, and the captures waiting for the frame.
// Needs a current GL context (a GlWindow) for its whole life.
#pragma once

#include <string>

#include "app/draw_list.h"
#include "app/frame_capture.h"
#include "app/renderer.h"
#include "platform/world.h"

namespace ss {

class WorldView {
public:
    // Font and picture locations default to DejaVu Sans and Assets/pictures.
    bool Init(std::string& error);
    // Gathers the world's scene and draws it at the framebuffer size, then writes the
    // captures requested during the frame.
    void DrawFrame(World& world, glm::ivec2 size);

    FrameCapture& captures() { return captures_; }
    Renderer& renderer() { return renderer_; }
    const DrawList& drawList() const { return list_; }

private:
    Renderer renderer_;
    DrawList list_;
    FrameCapture captures_;
};

}  // namespace ss

// What the front ends share to show a world: the renderer with the game's font and the
// per-frame draw list gathered from the scene, and the world's screen captures, which
// are drawn and written at once when the world asks (at the end of its frame).
// Needs a current GL context (a GlWindow) for its whole life.
#pragma once

#include <string>
#include <vector>

#include "app/draw_list.h"
#include "app/renderer.h"
#include "app/scene_gather.h"
#include "platform/render.h"
#include "platform/world.h"

namespace ss {

class WorldView {
public:
    WorldView() = default;
    ~WorldView();
    WorldView(const WorldView&) = delete;
    WorldView& operator=(const WorldView&) = delete;

    // Font and picture locations default to DejaVu Sans and Assets/pictures.
    bool Init(std::string& error);
    // Gathers the world's scene and draws it into the bound framebuffer.
    void Draw(World& world, glm::ivec2 size);
    // Writes what the bound framebuffer holds as a PNG; a failure is logged as an error.
    bool WriteFramebuffer(const std::string& path, glm::ivec2 size, const Log& log);
    // Draw, then WriteFramebuffer.
    bool Capture(World& world, const std::string& path, glm::ivec2 size);
    // Makes the world's screen captures real pictures drawn by this view, until it goes.
    void AttachCaptures(World& world);

    GlRenderer& renderer() { return renderer_; }
    const DrawList& drawList() const { return list_; }

private:
    GlRenderer renderer_;
    DrawList list_;
    UiGatherer ui_;
    float lineHeightPerPixel_ = 0.0f;
    std::vector<uint8_t> pixels_;
    World* attached_ = nullptr;
    Graphics::CaptureBackEnd previous_;
};

}  // namespace ss

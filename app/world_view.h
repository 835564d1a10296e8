// What the front ends share to show a world: the renderer with the game's font and the
// per-frame draw list gathered from the scene, and the world's screen captures, which
// are drawn and written at once when the world asks (at the end of its frame).
// Needs a current GL context (a GlWindow) for its whole life.
#pragma once

#include <string>
#include <string_view>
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
    // Makes the world's screen captures real pictures drawn by this view, until it goes or
    // DetachCaptures gives the world its own back end again.
    void AttachCaptures(World& world);
    void DetachCaptures();

    // A line over everything at the top of the screen, wrapped to its width, until it is
    // cleared with an empty text (the window's --watch shows a refused reload's message).
    void ShowNotice(std::string_view text);
    const std::string& notice() const { return notice_; }

    GlRenderer& renderer() { return renderer_; }
    const DrawList& drawList() const { return list_; }

private:
    void AddNotice(glm::ivec2 size);

    GlRenderer renderer_;
    DrawList list_;
    UiGatherer ui_;
    float lineHeightPerPixel_ = 0.0f;
    std::vector<uint8_t> pixels_;
    World* attached_ = nullptr;
    Graphics::CaptureBackEnd previous_;
    std::string notice_;
    std::string wrapped_;  // notice_ wrapped for wrappedWidth_
    int wrappedWidth_ = 0;
};

}  // namespace ss

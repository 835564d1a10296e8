// Drawing without a display, for headless runs: an offscreen GL surface (SDL's offscreen
// driver, Mesa's software renderer) the size of the world's screen. It becomes the
// world's screen-capture back end and opens GL on the first capture, so a headless run
// that captures nothing never starts GL.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "app/gl_window.h"
#include "app/world_view.h"

namespace ss {

class OffscreenView {
public:
    explicit OffscreenView(World& world);
    ~OffscreenView();
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;

    // Draws the world as it is now and writes the picture; false (logged) when GL or the
    // file fails.
    bool CaptureNow(const std::string& path);
    bool opened() const { return view_ != nullptr; }

private:
    bool Open();

    World& world_;
    glm::ivec2 size_{0, 0};
    bool failed_ = false;
    std::unique_ptr<GlWindow> window_;
    std::unique_ptr<WorldView> view_;
    Graphics::CaptureBackEnd previous_;
};

}  // namespace ss

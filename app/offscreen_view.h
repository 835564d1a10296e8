// Drawing without a display, for headless runs: an offscreen GL surface (SDL's offscreen
// driver, Mesa's software renderer) the size of the world's screen, opened on the first
// capture request, so a headless run that captures nothing never starts GL.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "app/gl_window.h"
#include "app/world_view.h"

namespace ss {

class OffscreenView {
public:
    explicit OffscreenView(glm::ivec2 size) : size_(size) {}
    void Request(std::string path) { pending_.push_back(std::move(path)); }
    // At the end of a frame: draws the world and writes the waiting captures. When no GL
    // can be had, logs one error per capture and drops them.
    void EndFrame(World& world);
    bool opened() const { return view_ != nullptr; }

private:
    glm::ivec2 size_;
    std::vector<std::string> pending_;
    bool failed_ = false;
    std::unique_ptr<GlWindow> window_;
    std::unique_ptr<WorldView> view_;
};

}  // namespace ss

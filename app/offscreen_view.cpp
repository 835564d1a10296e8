// Headless captures: real rendered frames from an offscreen GL context.
#include "app/offscreen_view.h"

namespace ss {

void OffscreenView::EndFrame(World& world) {
    if (pending_.empty()) return;
    if (view_ == nullptr && !failed_) {
        GlWindowOptions options;
        options.size = size_;
        options.offscreen = true;
        options.vsync = false;
        std::string error;
        auto window = std::make_unique<GlWindow>();
        auto view = std::make_unique<WorldView>();
        if (window->Open(options, error) != GlWindowResult::Ok || !view->Init(error)) {
            world.log().Error("screen capture: no offscreen OpenGL (" + error + ")");
            failed_ = true;
        } else {
            window_ = std::move(window);
            view_ = std::move(view);
        }
    }
    if (view_ == nullptr) {
        for (const std::string& path : pending_) world.log().Error("screen capture " + path + ": not written");
        pending_.clear();
        return;
    }
    for (std::string& path : pending_) view_->captures().Request(std::move(path));
    pending_.clear();
    view_->DrawFrame(world, size_);
}

}  // namespace ss

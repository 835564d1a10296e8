// Headless captures: real rendered frames from an offscreen GL context.
#include "app/offscreen_view.h"

#include "platform/render.h"

namespace ss {

// Serves as the world's screen-capture back end for as long as it lives, opening GL when the first
// picture is asked for. The constructor installs a callback holding this and keeps the one it
// replaced, which the destructor puts back, so the world must outlive the view. Each capture goes
// through Open, which reuses an opened view and remembers a failure, so a failed start is tried
// and logged once.
OffscreenView::OffscreenView(World& world) : world_(world) {
    previous_ = world.Service<Graphics>().SetCaptureBackEnd(
        [this](const std::string& path, glm::ivec2) { return CaptureNow(path); });
}

OffscreenView::~OffscreenView() {
    world_.Service<Graphics>().SetCaptureBackEnd(std::move(previous_));
    view_.reset();  // GL objects go before their context
    window_.reset();
}

bool OffscreenView::Open() {
    if (view_ != nullptr) return true;
    if (failed_) return false;
    GlWindowOptions options;
    options.size = world_.Service<Graphics>().screenSize();
    options.offscreen = true;
    options.vsync = false;
    std::string error;
    auto window = std::make_unique<GlWindow>();
    auto view = std::make_unique<WorldView>();
    // The window opens first because the view's Init needs its GL context. Both stay local until
    // they succeed, so a non-null view_ means both are ready; on failure the view, declared last,
    // is destroyed first.
    if (window->Open(options, error) != GlWindowResult::Ok || !view->Init(error)) {
        world_.log().Error("screen capture: no offscreen OpenGL (" + error + ")");
        failed_ = true;
        return false;
    }
    size_ = window->drawableSize();
    window_ = std::move(window);
    view_ = std::move(view);
    return true;
}

bool OffscreenView::CaptureNow(const std::string& path) {
    if (!Open()) return false;
    return view_->Capture(world_, path, size_);
}

}  // namespace ss

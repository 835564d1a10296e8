// The graphics service: the screen, screen captures and the lists the renderer reads.
#include <algorithm>

#include "engine/frame_driver.h"
#include "platform/device.h"
#include "platform/render.h"
#include "platform/world.h"
#include "platform/world_text.h"

namespace ss {

namespace {

// Keeps the lists of cameras, renderers, trails and texts, and serves screen captures at the end
// of each frame. Components enlist and delist themselves; cameras stay sorted by depth, while the
// other lists trade order for constant-time removal. Capture requests wait in two parallel vectors
// until the EndOfFrame hook samples the trails and then passes each path to the back end, which is
// a warning stub until a real one is set.
bool CaptureWithoutRenderer(const Log& log, const std::string& path) {
    log.Warning("screen capture: no renderer is attached to read the screen; \"" + path +
                "\" was not written");
    return false;
}

}  // namespace

Graphics::Graphics(World& world) : world_(world), materials_(world.log()) {
    // Room is reserved up front so that ordinary use does not reallocate during a frame.
    pendingCaptures_.reserve(4);
    pendingDone_.reserve(4);
    capturing_.reserve(4);
    capturingDone_.reserve(4);
    cameras_.reserve(8);
    renderers_.reserve(1024);
    trails_.reserve(256);
    texts_.reserve(128);
    const Log& log = world.log();
    capture_ = [&log](const std::string& path, glm::ivec2) {
        return CaptureWithoutRenderer(log, path);
    };
    FrameDriver::AddStageHook(
        world, FrameStage::EndOfFrame, [this] { EndOfFrame(); }, this);
}

void Graphics::screenSize(glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) {
        world_.log().Error("screen size " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                           " is not a size; keeping " + std::to_string(screenSize_.x) + "x" +
                           std::to_string(screenSize_.y));
        return;
    }
    screenSize_ = size;
    // One size for the whole game: the screenshot tool reads it from the device service.
    if (Device* device = world_.TryService<Device>()) device->screenSize(size);
}

void Graphics::CaptureScreenshot(std::string path, CaptureDone done) {
    if (path.empty()) {
        world_.log().Error("screen capture: no file path given");
        // The callback runs at once on this path, before the call returns; for a valid path it
        // runs at the end of the frame.
        if (done) done(false);
        return;
    }
    pendingCaptures_.push_back(std::move(path));
    // An empty callback is stored too, because the two vectors are matched by index.
    pendingDone_.push_back(std::move(done));
}

Graphics::CaptureBackEnd Graphics::SetCaptureBackEnd(CaptureBackEnd backEnd) {
    // After the swap the parameter holds the previous back end, which is returned so the caller
    // can restore it. Passing an empty one brings the stub back, so capture_ can always be called.
    std::swap(capture_, backEnd);
    if (!capture_) {
        const Log& log = world_.log();
        capture_ = [&log](const std::string& path, glm::ivec2) {
            return CaptureWithoutRenderer(log, path);
        };
    }
    return backEnd;
}

void Graphics::EndOfFrame() {
    const double now = world_.time().time();
    for (TrailRenderer* trail : trails_) trail->Sample(now);

    // A back end may ask for another capture: that one waits for the next frame.
    capturing_.swap(pendingCaptures_);
    // Paths and callbacks must be swapped together, or a callback would be paired with another
    // request's path.
    capturingDone_.swap(pendingDone_);
    for (size_t i = 0; i < capturing_.size(); ++i) {
        const bool written = capture_(capturing_[i], screenSize_);
        if (!written)
            world_.log().Error("screen capture: \"" + capturing_[i] + "\" was not written");
        if (capturingDone_[i]) capturingDone_[i](written);
    }
    // Clearing keeps the capacity, and the next swap hands it back to the pending side.
    capturing_.clear();
    capturingDone_.clear();
}

// ---- the lists -------------------------------------------------------------------------

void Graphics::Enlist(Camera* camera) {
    cameras_.push_back(camera);
    SortCameras();
}

void Graphics::Delist(Camera* camera) {
    // Erasing shifts the rest down and so keeps the depth order, which moving the last camera into
    // the gap would break.
    std::erase(cameras_, camera);
}

void Graphics::SortCameras() {
    // Insertion sort: stable, in place and the list is short.
    for (size_t i = 1; i < cameras_.size(); ++i) {
        // The strict comparison leaves cameras of equal depth in the order they were enlisted.
        for (size_t j = i; j > 0 && cameras_[j - 1]->depth() > cameras_[j]->depth(); --j) {
            std::swap(cameras_[j - 1], cameras_[j]);
        }
    }
}

template <class T>
void Graphics::AddKeepingPlace(std::vector<T*>& list, T* item) {
    // Each item remembers its own place, which lets RemoveByPlace find it without a search.
    item->graphicsIndex_ = list.size();
    list.push_back(item);
}

template <class T>
void Graphics::RemoveByPlace(std::vector<T*>& list, T* item) {
    const size_t index = item->graphicsIndex_;
    // The stored index may be stale or never set, so it counts only if the slot really holds this
    // item. That makes a second removal harmless.
    if (index >= list.size() || list[index] != item) return;  // not listed
    // The last item fills the gap and learns its new place: removing b from a, b, c, d leaves a,
    // d, c, with d now at index 1. When the item is itself the last, it is written over itself and
    // then popped.
    list[index] = list.back();
    list[index]->graphicsIndex_ = index;
    list.pop_back();
}

void Graphics::Enlist(Renderer* r) {
    AddKeepingPlace(renderers_, r);
}
void Graphics::Delist(Renderer* r) {
    RemoveByPlace(renderers_, r);
}
void Graphics::Enlist(TrailRenderer* t) {
    AddKeepingPlace(trails_, t);
}
void Graphics::Delist(TrailRenderer* t) {
    RemoveByPlace(trails_, t);
}
void Graphics::Enlist(WorldText* t) {
    AddKeepingPlace(texts_, t);
}
void Graphics::Delist(WorldText* t) {
    RemoveByPlace(texts_, t);
}

void WorldText::OnEnable() {
    world().Service<Graphics>().Enlist(this);
}
void WorldText::OnDisable() {
    world().Service<Graphics>().Delist(this);
}

}  // namespace ss

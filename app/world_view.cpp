// Ties the renderer, the scene gathering and the world's screen captures together.
#include "app/world_view.h"

#include "app/png_file.h"

namespace ss {

namespace {

constexpr float kWorldTextPixels = 64.0f;  // matches scene_gather.cpp

}  // namespace

WorldView::~WorldView() {
    if (attached_ != nullptr)
        attached_->Service<Graphics>().SetCaptureBackEnd(std::move(previous_));
}

bool WorldView::Init(std::string& error) {
    GlRendererOptions options;
    options.fontPath = std::string(SS_FONT_DIR) + "/DejaVuSans.ttf";
#ifdef SS_SOURCE_DIR
    options.pictureFolder = std::string(SS_SOURCE_DIR) + "/Assets/pictures";
#endif
    if (!renderer_.Init(options, error)) return false;
    const float lineHeight = renderer_.fonts().Measure("Ag", kWorldTextPixels).y;
    lineHeightPerPixel_ = lineHeight > 0.0f ? 1.0f / lineHeight : 0.01f;
    list_.meshes.reserve(1024);
    list_.trailPoints.reserve(2048);
    list_.ui.reserve(256);
    list_.chars.reserve(4096);
    return true;
}

void WorldView::Draw(World& world, glm::ivec2 size) {
    list_.Clear();
    GatherScene(world, size, list_, ui_, lineHeightPerPixel_);
    renderer_.Render(list_, size);
}

bool WorldView::WriteFramebuffer(const std::string& path, glm::ivec2 size, const Log& log) {
    renderer_.ReadPixels(size, pixels_);
    std::string error;
    if (WritePngBottomUp(path, size.x, size.y, pixels_, error)) return true;
    log.Error(error);
    return false;
}

bool WorldView::Capture(World& world, const std::string& path, glm::ivec2 size) {
    Draw(world, size);
    return WriteFramebuffer(path, size, world.log());
}

void WorldView::AttachCaptures(World& world) {
    attached_ = &world;
    previous_ = world.Service<Graphics>().SetCaptureBackEnd(
        [this, &world](const std::string& path, glm::ivec2 size) {
            return Capture(world, path, size);
        });
}

}  // namespace ss

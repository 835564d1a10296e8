// Ties the renderer, the scene gathering and the world's screen captures together.
#include "app/world_view.h"

#include <algorithm>

#include "app/png_file.h"

namespace ss {

namespace {

// Draws a world by refilling one reused draw list, adding the notice if there is one, and handing
// the list to the renderer. A capture takes the same path, then reads the framebuffer back and
// writes it as a PNG. Init has to succeed before any drawing. While attached, the world holds a
// callback into this view, so the world must still be alive when the view detaches or is
// destroyed.
constexpr float kWorldTextPixels = 64.0f;  // matches scene_gather.cpp
constexpr float kNoticeWidths = 24.0f;     // the notice's text: 1/24 of the screen width
constexpr glm::vec4 kNoticeBackground{0.55f, 0.05f, 0.05f, 0.88f};

}  // namespace

WorldView::~WorldView() {
    DetachCaptures();
}

bool WorldView::Init(std::string& error) {
    GlRendererOptions options;
    options.fontPath = std::string(SS_FONT_DIR) + "/DejaVuSans.ttf";
#ifdef SS_SOURCE_DIR
    options.pictureFolder = std::string(SS_SOURCE_DIR) + "/Assets/pictures";
#endif
    if (!renderer_.Init(options, error)) return false;
    const float lineHeight = renderer_.fonts().Measure("Ag", kWorldTextPixels).y;
    // Scale from line height to font pixels: a line measuring 80 gives 0.0125. The fallback avoids
    // dividing by zero.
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
    // Added after the scene is gathered, so its items come last in the UI list.
    if (!notice_.empty()) AddNotice(size);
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

void WorldView::ShowNotice(std::string_view text) {
    notice_.assign(text);
    // Forces AddNotice to wrap the new text even though the screen width is unchanged.
    wrappedWidth_ = 0;
}

void WorldView::AddNotice(glm::ivec2 size) {
    // A 1080 pixel wide screen gives 45 pixel text with a 22.5 margin; below 288 wide the minimum
    // of 12 applies.
    const float pixels = std::max(12.0f, static_cast<float>(size.x) / kNoticeWidths);
    const float margin = pixels * 0.5f;
    const float width = static_cast<float>(size.x) - 2.0f * margin;
    // Text size and margin derive from the width alone, so the wrapped text stays valid until the
    // width or the notice changes.
    if (wrappedWidth_ != size.x) {
        wrapped_ = renderer_.fonts().Wrap(notice_, pixels, width);
        wrappedWidth_ = size.x;
    }
    const float height = renderer_.fonts().Measure(wrapped_, pixels).y + 2.0f * margin;
    const glm::vec2 top(static_cast<float>(size.x), static_cast<float>(size.y));
    DrawUiItem band;
    band.kind = UiItemKind::Rect;
    band.color = kNoticeBackground;
    band.SetBox({0.0f, top.y - height}, top);
    // The band goes in before the text, which has to lie over it.
    list_.ui.push_back(band);
    DrawUiItem text;
    text.kind = UiItemKind::Text;
    text.text = list_.AddText(wrapped_);
    text.pixelSize = pixels;
    text.horizontal = TextAlign::Start;
    text.vertical = TextAlign::End;
    text.SetBox({margin, top.y - height + margin}, top - glm::vec2(margin));
    list_.ui.push_back(text);
}

// Does nothing when no world is attached, so repeated calls are harmless.
void WorldView::DetachCaptures() {
    if (attached_ != nullptr)
        attached_->Service<Graphics>().SetCaptureBackEnd(std::move(previous_));
    attached_ = nullptr;
}

void WorldView::AttachCaptures(World& world) {
    // Hands back the earlier world's back end before previous_ is overwritten; attaching the same
    // world twice would otherwise save this view's own callback as the previous one.
    DetachCaptures();
    attached_ = &world;
    previous_ = world.Service<Graphics>().SetCaptureBackEnd(
        [this, &world](const std::string& path, glm::ivec2 size) {
            return Capture(world, path, size);
        });
}

}  // namespace ss

// Ties the renderer, the scene gathering and the frame's captures together.
#include "app/world_view.h"

#include "app/scene_gather.h"

namespace ss {

bool WorldView::Init(std::string& error) {
    RendererOptions options;
    options.fontPath = std::string(SS_FONT_DIR) + "/DejaVuSans.ttf";
#ifdef SS_SOURCE_DIR
    options.pictureFolder = std::string(SS_SOURCE_DIR) + "/Assets/pictures";
#endif
    return renderer_.Init(options, error);
}

void WorldView::DrawFrame(World& world, glm::ivec2 size) {
    list_.Clear();
    GatherScene(world, size, list_);
    renderer_.Render(list_, size);
    captures_.Fulfil(renderer_, size, world.log());
}

}  // namespace ss

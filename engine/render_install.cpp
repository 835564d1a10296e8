// The render, animation, world-text and UI component types, by the names files use.
#include "engine/render_install.h"

#include "platform/animation.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "platform/world_text.h"

namespace ss {

void InstallRenderAndUi(World& world, glm::ivec2 screenSize) {
    Graphics::Of(world).screenSize(screenSize);
    UiSystem::Of(world);

    ComponentTypes& types = world.componentTypes();
    types.Register<Camera>("Camera");
    types.Register<MeshRenderer>("MeshRenderer");
    types.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    types.Register<TrailRenderer>("TrailRenderer");
    types.Register<WorldText>("WorldText");
    types.Register<Animator>("Animator");
    types.Register<Canvas>("Canvas");
    types.Register<RectTransform>("RectTransform");
    types.Register<Image>("Image");
    types.Register<Text>("Text");
    types.Register<Button>("Button");
    types.Register<Slider>("Slider");
}

}  // namespace ss

// The render, animation, world-text and UI component types, by the names files use.
#include "engine/render_install.h"

#include <memory>

#include "platform/animation.h"
#include "platform/assert.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "platform/world_text.h"

namespace ss {

// Adds the Graphics service first, then the UI service, which asserts that Graphics is already in
// the world, and finally ties each component type to the name it is looked up by. Renaming a C++
// class must therefore leave its string alone.
Graphics& InstallGraphics(World& world, glm::ivec2 screenSize) {
    Graphics& graphics = world.AddService(std::make_unique<Graphics>(world));
    graphics.screenSize(screenSize);
    return graphics;
}

// The check comes before the UiSystem is built, so a wrong install order stops here with a clear
// message and not later during layout.
UiSystem& InstallUi(World& world) {
    SS_ASSERT(world.TryService<Graphics>() != nullptr, "InstallUi: install graphics first");
    return world.AddService(std::make_unique<UiSystem>(world));
}

void InstallRenderAndUi(World& world, glm::ivec2 screenSize) {
    InstallGraphics(world, screenSize);
    InstallUi(world);

    // Registration only fills the world's type table; it creates no components.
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

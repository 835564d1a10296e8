// stacksquad: entry point. Until the game's scene and the window exist, it runs the
// headless runtime on a small demo scene built in code.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/world.h"

namespace {

// Spins its node so the demo has something that changes each frame.
class Spinner final : public ss::Component {
public:
    float degreesPerSecond = 90.0f;
    void VisitFields(ss::FieldVisitor& v) override { v("degreesPerSecond", degreesPerSecond); }

protected:
    void Update() override { transform().Rotate({0.0f, degreesPerSecond * time().deltaTime(), 0.0f}); }
};

int RunDemo(int frames) {
    ss::World world;
    world.componentTypes().Register<Spinner>("Spinner");
    world.CreateObject("Ground");
    for (int i = 0; i < 3; ++i) {
        ss::GameObject* box = world.CreateObject("Box" + std::to_string(i));
        box->transform().position({static_cast<float>(i) * 2.0f - 2.0f, 0.5f, 5.0f});
        box->AddComponent<Spinner>();
    }
    for (int i = 0; i < frames; ++i) world.Tick(1.0f / 60.0f);
    const ss::GameObject* box = world.FindByPath("Box0");
    const glm::vec3 euler = box->transform().eulerAngles();
    std::printf("demo: ran %d frames (%.2f s); Box0 turned to %.1f degrees\n", frames,
                world.time().time(), static_cast<double>(euler.y));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 120;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (arg == "--headless") {
            // The only mode for now.
        } else {
            std::fprintf(stderr, "stacksquad: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("stacksquad: the game scene is not built yet; running the headless demo scene\n");
    return RunDemo(frames);
}

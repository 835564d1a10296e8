// The screenshot keys through the whole front-end path: the picture P saves is the frame
// the renderer drew, and while the game is frozen every picture shows the same moment.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../services/temp_folder.h"
#include "app/png_file.h"
#include "app/world_view.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "gl_test_context.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "ui/screen_shot.h"
#include "world_fixture.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

// Runs a small world with a ScreenShot component and compares the PNG files that its key presses
// leave behind. Keys are queued on the world's input, a tick handles them, and the captures
// attached to the WorldView write the pictures under a temporary data folder. A red box sliding
// over a blue background turns passing time into changed pixels, so equal files mean that the game
// stood still.
class ScreenShotCaptureTest : public ::testing::Test {
protected:
    ScreenShotCaptureTest() : world(MakeWorld(data.path().string())), logs(world->log()) {}

    static std::unique_ptr<World> MakeWorld(const std::string& dataDir) {
        RuntimeOptions options;
        options.inMemorySettings = true;
        options.dataDir = dataDir;
        options.screenSize = test::kGlTestSize;
        return CreateRuntime(options);
    }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::EnsureGlContext(error)) << error;
        ASSERT_TRUE(view.Init(error)) << error;
        view.AttachCaptures(*world);
        GameObject* eye = world->CreateObject("Main Camera");
        eye->tag(Camera::kMainCameraTag);
        eye->transform().position({0, 0, -6});
        eye->AddComponent<Camera>()->backgroundColor({0, 0, 1, 1});
        GameObject* box = world->CreateObject("box");
        box->transform().position({-1.5f, 0, 0});
        auto* r = box->AddComponent<MeshRenderer>();
        r->sharedMaterial(world->Service<Graphics>().materials().Create("red", {1, 0, 0, 1}));
        // Slides across the view for two seconds, unless the game is frozen.
        world->Service<Tweens>().Move(box->transform(), {1.5f, 0, 0}, 2.0f, Ease::Linear);
        world->CreateObject("ScreenShot")->AddComponent<ScreenShot>();
    }
    // The keys are queued before the tick so that this same frame sees them. A call moves the game
    // on by 1/60 s unless it is frozen.
    void Frame(std::initializer_list<Key> keys = {}) {
        for (Key key : keys) world->input().QueueKeyDown(key);
        FrameDriver::Tick(*world, 1.0f / 60.0f);
    }
    // The pictures in the size folder, oldest first.
    std::vector<RgbaImage> Pictures() const {
        // The folder name is written out, so it has to agree with test::kGlTestSize, the world's
        // screen size.
        const fs::path folder = data.path() / "StackSquad_Screenshot" / "180x320";
        std::vector<fs::directory_entry> files(fs::directory_iterator(folder),
                                               fs::directory_iterator{});
        // A directory iterator gives files in no fixed order, so the write time decides which
        // picture is which.
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return a.last_write_time() < b.last_write_time();
        });
        std::vector<RgbaImage> out;
        for (const fs::directory_entry& file : files) {
            RgbaImage image;
            std::string error;
            EXPECT_TRUE(ReadPng(file.path().string(), image, error)) << error;
            out.push_back(std::move(image));
        }
        return out;
    }

    // Members are built in the order declared: the folder has to exist before MakeWorld gets its
    // path, and the world before logs takes its log. Destruction runs backwards, so the view goes
    // before the world.
    test::TempFolder data;
    std::unique_ptr<World> world;
    test::LogRecorder logs;
    WorldView view;
};

TEST_F(ScreenShotCaptureTest, PicturesOfAFrozenGameShowTheFrameDrawnAndTheSameMoment) {
    // The first P takes a picture and leaves the game frozen, so the twenty frames before the
    // second P must change nothing. O lets it run again, and thirty frames, half a second, carry
    // the box about 0.75 units (3 units in 2 s) before the third picture.
    for (int i = 0; i < 20; ++i) Frame();
    Frame({Key::P});
    for (int i = 0; i < 20; ++i) Frame();
    Frame({Key::P});
    Frame({Key::O});
    for (int i = 0; i < 30; ++i) Frame();
    Frame({Key::P});

    const std::vector<RgbaImage> pictures = Pictures();
    ASSERT_EQ(pictures.size(), 3u);
    for (const RgbaImage& picture : pictures) {
        EXPECT_EQ(picture.width, test::kGlTestSize.x);
        EXPECT_EQ(picture.height, test::kGlTestSize.y);
    }
    size_t red = 0;
    // Steps over four bytes a pixel and counts those with more red than blue; the blue background
    // has none.
    for (size_t i = 0; i < pictures[0].pixels.size(); i += 4)
        red += pictures[0].pixels[i] > pictures[0].pixels[i + 2] ? 1 : 0;
    EXPECT_GT(red, 100u) << "the rendered box is in the picture";
    EXPECT_EQ(pictures[0].pixels, pictures[1].pixels) << "frozen: the same moment twice";
    EXPECT_NE(pictures[1].pixels, pictures[2].pixels) << "after O the box moved on";
    // Three pictures make three info lines, so O adds none of its own.
    EXPECT_EQ(logs.Lines(LogLevel::Info).size(), 3u);
}

}  // namespace
}  // namespace ss

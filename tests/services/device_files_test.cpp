// Device information, the file service, the data folder and the runtime's wiring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/data_dir.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/haptics.h"
#include "platform/settings.h"
#include "platform/tween.h"
#include "temp_folder.h"

namespace ss {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Sets an environment variable for one scope and restores it.
class ScopedEnv {
public:
    // A null value means the variable is unset for the scope, which is not the same as setting it
    // to empty text.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old text is copied before the change because getenv points into the environment,
        // which setenv and unsetenv may alter.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A variable that was unset before is unset again, not left as empty text; had_ tells the two
    // apart. Nested scopes on one name unwind in the right order, since destructors run last to
    // first.
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Kept as a bare pointer and used again in the destructor, so the name must outlive the
    // object, as a string literal does.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(RuntimeTest, InstallsEveryServiceWithTheConfiguredScreenAndModel) {
    RuntimeOptions options;
    options.inMemorySettings = true;
    options.dataDir = "/nonexistent/ss-data";
    options.deviceModel = "iPhone10,3";
    options.screenSize = {720, 1280};
    auto world = CreateRuntime(options);
    EXPECT_NE(world->TryService<Tweens>(), nullptr);
    EXPECT_NE(world->TryService<Settings>(), nullptr);
    EXPECT_NE(world->TryService<Files>(), nullptr);
    EXPECT_NE(world->TryService<Analytics>(), nullptr);
    EXPECT_NE(world->TryService<Haptics>(), nullptr);
    const Device& device = world->Service<Device>();
    EXPECT_EQ(device.model(), "iPhone10,3");
    EXPECT_EQ(device.productName(), "StackSquad");
    // The path comes back with a closing slash that the option did not have.
    EXPECT_EQ(device.dataPath(), "/nonexistent/ss-data/");
    EXPECT_EQ(device.screenWidth(), 720);
    EXPECT_EQ(device.screenHeight(), 1280);
    // One frame runs before the folder is looked for, so the check covers an update as well as the
    // set-up.
    FrameDriver::Tick(*world, 1.0f / 60.0f);
    EXPECT_FALSE(fs::exists("/nonexistent/ss-data"));  // in memory means in memory
}

TEST(RuntimeTest, HeadlessDefaultsAndTheModelOverride) {
    RuntimeOptions options;
    options.inMemorySettings = true;
    {
        // A model name already set in the shell would replace the desktop one, so it is cleared
        // while the defaults are checked.
        ScopedEnv env("SS_DEVICE_MODEL", nullptr);
        auto world = CreateRuntime(options);
        const Device& device = world->Service<Device>();
        EXPECT_EQ(device.screenSize(), glm::ivec2(1080, 1920));
        EXPECT_TRUE(device.model().starts_with("Desktop")) << device.model();
        // The desktop name must not pass for a tablet or a phone with a taptic engine.
        EXPECT_EQ(device.model().find("Pad"), std::string::npos);
        EXPECT_EQ(device.model().find("Pod"), std::string::npos);
    }
    ScopedEnv env("SS_DEVICE_MODEL", "iPad8,1");
    // options names no model here, so the value has to come from the environment.
    EXPECT_EQ(CreateRuntime(options)->Service<Device>().model(), "iPad8,1");
}

TEST(DataDirTest, OverrideThenXdgThenHomeWithADebugFolderOfItsOwn) {
#ifdef SS_DEBUG_DATA_DIR
    const std::string folder = "StackSquad-debug";
#else
    const std::string folder = "StackSquad";
#endif
    // An explicit folder is returned as it is, without the program's folder name added.
    EXPECT_EQ(ResolveDataDir("/tmp/mine"), "/tmp/mine");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(ResolveDataDir(""), "/xdg/data/" + folder);
    }
    // Stays in force to the end of the test, because both remaining cases fall back to the home
    // folder.
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(ResolveDataDir(""), "/home/player/.local/share/" + folder);
    }
    ScopedEnv relative("XDG_DATA_HOME", "relative/path");  // invalid by the XDG rules
    EXPECT_EQ(ResolveDataDir(""), "/home/player/.local/share/" + folder);
}

TEST(FilesTest, CreatesMissingParentsAndCountsPlainFilesOnly) {
    TempFolder temp;
    const Files files;
    const std::string deep = (temp.path() / "StackSquad_Screenshot" / "1080x1920").string();
    std::string error;
    ASSERT_TRUE(files.CreateFolder(deep, &error)) << error;
    EXPECT_TRUE(files.CreateFolder(deep));  // already there is fine
    EXPECT_EQ(files.CountFiles(deep), 0);

    test::WriteAll(fs::path(deep) / "a.png", "png");
    test::WriteAll(fs::path(deep) / "b.png", "png");
    fs::create_directories(fs::path(deep) / "sub");
    test::WriteAll(fs::path(deep) / "sub" / "c.png", "png");
    // Two, not three or four: neither the folder "sub" nor the file inside it counts.
    EXPECT_EQ(files.CountFiles(deep), 2);

    // A missing folder gives -1, which keeps it apart from an empty one, which gives 0 above.
    EXPECT_EQ(files.CountFiles((temp.path() / "missing").string()), -1);
    // A file in the way of a folder is reported, not papered over.
    const std::string blocked = (fs::path(deep) / "a.png" / "inner").string();
    // a.png is a plain file, so nothing can be created beneath it; the message has to name the
    // path that was asked for.
    EXPECT_FALSE(files.CreateFolder(blocked, &error));
    EXPECT_NE(error.find(blocked), std::string::npos) << error;
}

}  // namespace
}  // namespace ss

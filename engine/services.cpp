// The service installers (see engine/services.h).
#include "engine/services.h"

#include <cstdlib>

#include <sys/utsname.h>

#include "engine/data_dir.h"
#include "engine/desktop_haptics.h"
#include "engine/file_analytics.h"
#include "engine/frame_driver.h"
#include "engine/recording_analytics.h"
#include "engine/settings_store.h"

namespace ss {

namespace {

// Builds each service's back end and adds it to the world, choosing in-memory or on-disk versions
// of settings and analytics by a flag. Tweens, analytics and audio also register a hook that does
// their per-frame work. Those hooks capture the world by reference, so they must not run after it
// is gone, and they do nothing when their service is absent.
std::string DesktopModel() {
    utsname name{};
    // When the system call fails the bare name is used; on 64-bit Linux the full form reads like
    // "Desktop Linux x86_64".
    if (::uname(&name) != 0) return "Desktop";
    return std::string("Desktop ") + name.sysname + " " + name.machine;
}

}  // namespace

Tweens& InstallTweens(World& world) {
    // Hooks look their service up each frame, so a test may swap the back end safely.
    FrameDriver::AddStageHook(world, FrameStage::Tweens, [&world] {
        if (Tweens* tweens = world.TryService<Tweens>()) FrameDriver::Advance(*tweens);
    });
    return world.AddService(std::make_unique<Tweens>(world));
}

Settings& InstallSettings(World& world, const std::string& dataDir, bool inMemory) {
    if (inMemory) return world.AddService<Settings>(std::make_unique<MemorySettings>());
    return world.AddService(OpenSqliteSettings(dataDir + "/" + kSettingsFileName, world.log()));
}

Device& InstallDevice(World& world, const std::string& model, const std::string& dataDir,
                      glm::ivec2 screenSize) {
    std::string chosen = model;
    if (chosen.empty()) {
        const char* env = std::getenv("SS_DEVICE_MODEL");
        // A variable that is set but empty counts as unset, so the desktop's own name is used and
        // the model is not left blank.
        chosen = env != nullptr && env[0] != '\0' ? env : DesktopModel();
    }
    std::string path = dataDir;
    // Makes the path end in a slash: "/data" becomes "/data/", and "/data/" stays as it is.
    if (path.empty() || path.back() != '/') path += '/';
    return world.AddService(
        std::make_unique<Device>(std::move(chosen), std::move(path), screenSize));
}

Files& InstallFiles(World& world) {
    return world.AddService(std::make_unique<Files>());
}

Analytics& InstallAnalytics(World& world, const std::string& dataDir, bool inMemory) {
    // Returns before the hook is added, since the recording back end has no messages to deliver.
    if (inMemory)
        return world.AddService<Analytics>(std::make_unique<RecordingAnalytics>(world.log()));
    FrameDriver::AddStageHook(world, FrameStage::EndOfFrame, [&world] {
        // The cast gives null both for a missing service and for another back end, such as one
        // swapped in by a test, so the hook then does nothing.
        if (auto* file = dynamic_cast<FileAnalytics*>(world.TryService<Analytics>()))
            file->DeliverMessages();
    });
    return world.AddService<Analytics>(std::make_unique<FileAnalytics>(dataDir, world.log()));
}

Haptics& InstallHaptics(World& world) {
    return world.AddService<Haptics>(std::make_unique<DesktopHaptics>(world.log()));
}

Audio& InstallAudio(World& world) {
    FrameDriver::AddStageHook(world, FrameStage::EndOfFrame, [&world] {
        Audio* audio = world.TryService<Audio>();
        if (audio == nullptr) return;
        // An attached output drives the mix itself, so advancing here as well would move the sound
        // on twice.
        if (!audio->outputAttached()) audio->AdvanceSilently(world.time().unscaledDeltaTime());
        // After the frame's own advance: the frame that pauses still had its time, the one
        // that resumes had none.
        audio->held(world.time().paused());
    });
    return world.AddService(std::make_unique<Audio>());
}

}  // namespace ss

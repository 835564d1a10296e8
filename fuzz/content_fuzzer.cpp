// libFuzzer over the loader: each input replaces one of the game's own files (the scene, a
// template or a map, chosen by its first byte) and the whole set is loaded into a full
// runtime with the game's component types and load checks, as the game starts. A set that
// loads runs a few frames; a refusal must be one line that names one of the files, and
// must leave the world as it was. Crashes, leaks and sanitizer reports are libFuzzer's to
// catch; -timeout=2 makes a load that takes 2 seconds a finding too.
//
//     cmake --preset fuzz && cmake --build --preset fuzz
//     build/fuzz/fuzz/content_fuzzer -timeout=2 -max_total_time=600 \
//         build/fuzz/fuzz/findings build/fuzz/fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "content/content_files.h"
#include "content/game_content.h"
#include "content/scene_loader.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"

namespace {

ss::content::ContentFiles& Original() {
    static ss::content::ContentFiles files = [] {
        ss::content::ContentFiles read;
        std::string error;
        if (!ss::content::ReadContentFiles(std::string(SS_SOURCE_DIR) + "/Assets/scene.json", read,
                                           error)) {
            std::fprintf(stderr, "content_fuzzer: %s\n", error.c_str());
            std::abort();
        }
        return read;
    }();
    return files;
}

ss::content::ContentFile& FileAt(ss::content::ContentFiles& files, size_t index) {
    if (index == 0) return files.scene;
    if (index - 1 < files.templates.size()) return files.templates[index - 1];
    return files.maps[index - 1 - files.templates.size()];
}

bool NamesAFile(const std::string& error, const ss::content::ContentFiles& files) {
    auto names = [&](const ss::content::ContentFile& file) {
        return error.rfind(file.name + ":", 0) == 0;
    };
    if (names(files.scene)) return true;
    for (const auto& file : files.templates) {
        if (names(file)) return true;
    }
    for (const auto& file : files.maps) {
        if (names(file)) return true;
    }
    return false;
}

[[noreturn]] void Finding(const char* what, const std::string& error) {
    std::fprintf(stderr, "content_fuzzer: %s: %s\n", what, error.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ss::content::ContentFiles files = Original();
    const size_t count = 1 + files.templates.size() + files.maps.size();
    const size_t index = static_cast<uint8_t>(data[0] - '0') % count;
    FileAt(files, index).text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);

    ss::RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    std::unique_ptr<ss::World> world = ss::CreateRuntime(runtime);
    world->log().SetSink([](ss::LogLevel, std::string_view) {});
    ss::content::RegisterGameTypesAndActions(*world);
    const size_t liveBefore = world->slots().liveCount();
    ss::content::LoadOptions options;
    options.checks = ss::content::GameLoadChecks();
    ss::content::LoadedContent loaded;
    std::string error;
    if (ss::content::LoadContent(*world, files, options, loaded, error)) {
        for (int frame = 0; frame < 3; ++frame) ss::FrameDriver::Tick(*world, 1.0f / 60.0f);
        return 0;
    }
    if (!NamesAFile(error, files)) Finding("a refusal names no file", error);
    if (error.find('\n') != std::string::npos) Finding("a refusal of more than one line", error);
    if (world->slots().liveCount() != liveBefore) Finding("a refusal left objects behind", error);
    return 0;
}

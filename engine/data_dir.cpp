// The data folder, following the XDG base-directory rules.
#include "engine/data_dir.h"

#include <cstdlib>
#include <string_view>

namespace ss {

namespace {

#ifdef SS_DEBUG_DATA_DIR
constexpr std::string_view kFolderName = "StackSquad-debug";
#else
constexpr std::string_view kFolderName = "StackSquad";
#endif

std::string EnvPath(const char* name) {
    const char* value = std::getenv(name);
    // A relative XDG path is invalid by the rules and must be ignored.
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

}  // namespace

std::string ResolveDataDir(const std::string& override) {
    if (!override.empty()) return override;
    std::string base = EnvPath("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = EnvPath("HOME");
        base = home.empty() ? std::string(".") : home + "/.local/share";
    }
    return base + "/" + std::string(kFolderName);
}

}  // namespace ss

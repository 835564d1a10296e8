// Where the game keeps what it writes: stored settings, the analytics queue.
#pragma once

#include <string>

namespace ss {

inline constexpr const char* kProductName = "StackSquad";
// The stored settings' file in the data folder (SQLite keeps its journal files beside it).
inline constexpr const char* kSettingsFileName = "settings.db";

// The override when given; else $XDG_DATA_HOME (or ~/.local/share) followed by the
// product name. Debug builds use a folder of their own beside it, so a developer's runs
// never touch a player's progress.
std::string ResolveDataDir(const std::string& override);

}  // namespace ss

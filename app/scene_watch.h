// Watches the folder of a scene for saved files, for --watch: the scene file, its templates,
// maps and pictures. Linux inotify on the folder and every folder below it, those made or
// moved in after the start included; asking costs one non-blocking read and allocates
// nothing while no folder appears, so the window can ask every frame.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

namespace ss {

class SceneFolderWatch {
public:
    SceneFolderWatch() = default;
    ~SceneFolderWatch();
    SceneFolderWatch(const SceneFolderWatch&) = delete;
    SceneFolderWatch& operator=(const SceneFolderWatch&) = delete;

    // False, with a message, when the folder cannot be watched.
    bool Start(const std::filesystem::path& folder, std::string& error);
    // True when a file was written, made, moved or removed under the folder since the last
    // call. Editors save in several steps (a temporary file, a rename), so callers wait for
    // the changes to settle before they read.
    bool Changed();

private:
    // Watches the folder and every folder below it; false, with a message, when one fails.
    bool WatchTree(const std::filesystem::path& folder, std::string& error);
    bool Watch(const std::filesystem::path& folder, std::string& error);
    // The folders made or moved in since the last read, watched with what they hold.
    void WatchNewFolders(const char* events, long size);

    int fd_ = -1;
    std::unordered_map<int, std::filesystem::path> folders_;  // by watch descriptor
};

}  // namespace ss

// Watches the folder of a scene for saved files, for --watch: the scene file, its templates,
// maps and pictures. Linux inotify on the folder and every folder below it at the start;
// asking costs one non-blocking read and allocates nothing, so the window can ask every
// frame.
#pragma once

#include <filesystem>
#include <string>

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
    int fd_ = -1;
};

}  // namespace ss

// The inotify back end of the scene folder watch.
#include "app/scene_watch.h"

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace ss {

namespace {

constexpr uint32_t kSaved = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;

}  // namespace

SceneFolderWatch::~SceneFolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool SceneFolderWatch::Start(const std::filesystem::path& folder, std::string& error) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error = std::string("cannot watch files: ") + std::strerror(errno);
        return false;
    }
    return WatchTree(folder, error);
}

bool SceneFolderWatch::Watch(const std::filesystem::path& folder, std::string& error) {
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kSaved);
    if (wd < 0) {
        error = folder.string() + ": cannot be watched: " + std::strerror(errno);
        return false;
    }
    folders_[wd] = folder;
    return true;
}

bool SceneFolderWatch::WatchTree(const std::filesystem::path& folder, std::string& error) {
    namespace fs = std::filesystem;
    if (!Watch(folder, error)) return false;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !Watch(it->path(), error)) return false;
    }
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

void SceneFolderWatch::WatchNewFolders(const char* events, long size) {
    for (long at = 0; at + static_cast<long>(sizeof(inotify_event)) <= size;) {
        inotify_event event;
        std::memcpy(&event, events + at, sizeof event);
        const char* name = events + at + sizeof(inotify_event);
        at += static_cast<long>(sizeof(inotify_event) + event.len);
        if ((event.mask & IN_IGNORED) != 0) {
            folders_.erase(event.wd);  // the folder is gone, and its watch with it
            continue;
        }
        if ((event.mask & IN_ISDIR) == 0 || (event.mask & (IN_CREATE | IN_MOVED_TO)) == 0) continue;
        const auto parent = folders_.find(event.wd);
        if (parent == folders_.end() || event.len == 0) continue;
        // A folder made with its contents at once (mkdir -p, a copy, a move) already holds
        // folders of its own by now: they are watched with it. One that vanished again
        // meanwhile has nothing left to watch.
        std::string ignored;
        WatchTree(parent->second / name, ignored);
    }
}

bool SceneFolderWatch::Changed() {
    if (fd_ < 0) return false;
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) break;
        changed = true;
        WatchNewFolders(buffer, static_cast<long>(got));
    }
    return changed;
}

}  // namespace ss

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
    namespace fs = std::filesystem;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error = std::string("cannot watch files: ") + std::strerror(errno);
        return false;
    }
    std::error_code ec;
    auto watch = [&](const fs::path& dir) {
        if (::inotify_add_watch(fd_, dir.c_str(), kSaved) >= 0) return true;
        error = dir.string() + ": cannot be watched: " + std::strerror(errno);
        return false;
    };
    if (!watch(folder)) return false;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !watch(it->path())) return false;
    }
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool SceneFolderWatch::Changed() {
    if (fd_ < 0) return false;
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) break;
        changed = true;
    }
    return changed;
}

}  // namespace ss

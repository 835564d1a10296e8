// Deleting the stored settings file and its journal files, after asking.
#include "app/progress_reset.h"

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

#include "engine/runtime.h"

namespace ss::app {

namespace {

bool Confirmed(std::istream& in, std::ostream& out, const std::string& file) {
    out << "Delete the stored progress in " << file << "? [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(in, answer)) return false;
    return answer == "y" || answer == "Y" || answer == "yes";
}

}  // namespace

int ResetProgress(const Options& options, std::istream& in, std::ostream& out, std::ostream& err,
                  bool askFirst) {
    namespace fs = std::filesystem;
    RuntimeOptions runtime;
    runtime.dataDir = options.dataDir;
    const std::string file = SettingsFilePath(runtime);
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        out << "stacksquad: no progress is stored in " << file << "\n";
        return 0;
    }
    if (askFirst && !Confirmed(in, out, file)) {
        out << "stacksquad: the progress is kept\n";
        return 0;
    }
    // SQLite's write-ahead log, its index and a rollback journal belong to the file and go
    // with it; the file itself goes last, so a failure leaves a store that still opens.
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
        const std::string path = file + suffix;
        if (fs::remove(path, ec); ec) {
            err << "stacksquad: " << path << " cannot be deleted: " << ec.message() << "\n";
            return 1;
        }
    }
    out << "stacksquad: the stored progress is deleted; the next start is a first launch\n";
    return 0;
}

}  // namespace ss::app

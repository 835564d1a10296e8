// A fresh folder under the system's temporary directory for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace ss::test {

// Gives a test a private folder for as long as the object lives, and small helpers to read and
// write whole files in it. The process id and a counter make up the name, so test programs running
// side by side and several folders in one test stay apart. Copying is off, since two owners would
// both remove the folder.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("ss_services_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        // Clears what an earlier process with the same id may have left.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The error code form reports failure without throwing, which a destructor must not do.
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string File(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces old content; the temporary stream closes at the end of the statement.
inline void WriteAll(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace ss::test

// Whole-file text reads and writes.
#include "app/text_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ss::app {

bool ReadTextFile(const std::string& path, std::string& out, std::string& error) {
    // A folder opens as a stream that reads nothing: it would pass for an empty file.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a text file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool WriteTextFile(const std::string& path, std::string_view text, std::string_view what,
                   std::string& error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        error = path + ": the " + std::string(what) + " cannot be written";
        return false;
    }
    return true;
}

}  // namespace ss::app

// The file-system service on std::filesystem; errors become return values, never throws.
#include "platform/files.h"

#include <filesystem>
#include <system_error>

namespace ss {

namespace fs = std::filesystem;

// Wraps folder creation and file counting so that failures come back as false or -1 instead of
// exceptions.
bool Files::CreateFolder(std::string_view path, std::string* error) const {
    std::error_code ec;
    const fs::path folder(path);
    fs::create_directories(folder, ec);
    if (!ec && fs::is_directory(folder, ec)) return true;
    if (error != nullptr) {
        *error = std::string(path) + ": " +
                 (ec ? ec.message() : std::string("exists and is not a folder"));
    }
    return false;
}

int Files::CountFiles(std::string_view path) const {
    std::error_code ec;
    fs::directory_iterator it(fs::path(path), ec);
    if (ec) return -1;
    int count = 0;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return -1;
        // A separate code keeps one unreadable entry from failing the whole count; it is just not
        // counted.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) ++count;
    }
    // A failed increment turns the iterator into the end iterator and leaves the loop, so the
    // error has to be checked here.
    return ec ? -1 : count;
}

}  // namespace ss

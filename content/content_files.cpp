// Gathering the scene, template and map files from an Assets folder.
#include "content/content_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ss::content {

namespace fs = std::filesystem;

namespace {

bool ReadFile(const fs::path& path, ContentFile& out, std::string& error) {
    // A folder opens as a stream that reads nothing, and a device or pipe may never end:
    // neither is a JSON file, and saying so beats a parse error about empty text.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!ec && fs::is_directory(status)) {
        error = path.string() + ": is a folder, not a JSON file";
        return false;
    }
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
        error = path.string() + ": is not a regular file, so not a JSON file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = path.string() + ": reading failed";
        return false;
    }
    out.name = path.string();
    out.text = text.str();
    return true;
}

bool ReadFolder(const fs::path& folder, std::vector<ContentFile>& out, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return true;
    std::vector<fs::path> paths;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json" && it->is_regular_file(ec))
            paths.push_back(it->path());
    }
    if (ec) {
        error = folder.string() + ": cannot be listed (" + ec.message() + ")";
        return false;
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
        if (!ReadFile(p, out.emplace_back(), error)) return false;
    }
    return true;
}

}  // namespace

bool ReadContentFiles(const fs::path& sceneFile, ContentFiles& out, std::string& error) {
    ContentFiles files;
    if (!ReadFile(sceneFile, files.scene, error)) return false;
    const fs::path folder = sceneFile.parent_path();
    if (!ReadFolder(folder / "templates", files.templates, error)) return false;
    if (!ReadFolder(folder / "maps", files.maps, error)) return false;
    out = std::move(files);
    return true;
}

}  // namespace ss::content

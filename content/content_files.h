// The designer's files as the loader takes them: buffers with display names, so tests and
// fuzzers need no files on disk, and one reader that gathers them from an Assets folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ss::content {

// The version every scene, template and map file states in its "version" member.
inline constexpr int kFormatVersion = 1;

struct ContentFile {
    std::string name;  // shown in messages, e.g. "Assets/maps/level1.json"
    std::string text;
};

struct ContentFiles {
    ContentFile scene;
    std::vector<ContentFile> templates;
    std::vector<ContentFile> maps;
};

// Reads the scene file and every *.json in the templates/ and maps/ folders beside it,
// each folder in name order. False, with a message naming the path, when a file cannot be
// read; a missing templates/ or maps/ folder just holds no files.
bool ReadContentFiles(const std::filesystem::path& sceneFile, ContentFiles& out,
                      std::string& error);

}  // namespace ss::content

// The file system, as far as the game needs it: make a folder, count the files in one.
#pragma once

#include <string>
#include <string_view>

namespace ss {

class Files {
public:
    // Creates the folder and every missing parent. True when the folder exists afterwards;
    // otherwise false, with the reason in `error` when one is given.
    bool CreateFolder(std::string_view path, std::string* error = nullptr) const;
    // The plain files directly inside the folder (sub-folders are not counted, nor what
    // they hold); -1 when the folder cannot be listed.
    int CountFiles(std::string_view path) const;
};

}  // namespace ss

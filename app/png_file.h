// PNG files for screen captures (stb_image_write) and, for tests and UI pictures, reading
// them back (stb_image).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ss {

// Writes RGBA pixels whose first row is the bottom of the picture (as GL reads them), so
// the file shows the screen the right way up. The folder must exist.
bool WritePngBottomUp(const std::string& path, int width, int height, std::span<const uint8_t> rgba,
                      std::string& error);

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // top row first, 4 bytes a pixel
};
bool ReadPng(const std::string& path, RgbaImage& image, std::string& error);

}  // namespace ss

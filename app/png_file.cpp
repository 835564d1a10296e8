// PNG writing and reading through the stb single-file libraries (Debian's libstb).
#include "app/png_file.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace ss {

bool WritePngBottomUp(const std::string& path, int width, int height, std::span<const uint8_t> rgba,
                      std::string& error) {
    const size_t stride = static_cast<size_t>(width) * 4;
    // The signs are tested first because a negative width has already turned stride into a huge
    // unsigned value. A 2 x 3 picture has a stride of 8 and needs 24 bytes; a longer buffer is
    // accepted and the rest ignored.
    if (width <= 0 || height <= 0 || rgba.size() < stride * static_cast<size_t>(height)) {
        error = "screen capture " + path + ": no picture to write";
        return false;
    }
    std::vector<uint8_t> flipped(stride * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        // With height 3, output row 0 takes source row 2 and output row 2 takes source row 0.
        std::memcpy(flipped.data() + static_cast<size_t>(row) * stride,
                    rgba.data() + static_cast<size_t>(height - 1 - row) * stride, stride);
    }
    if (stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(stride)) ==
        0) {
        error = "screen capture " + path + ": cannot write the file";
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, RgbaImage& image, std::string& error) {
    int channels = 0;
    // The final 4 makes stb convert to RGBA whatever the file holds, which the size computed below
    // relies on; channels only receives the file's own count.
    stbi_uc* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (data == nullptr) {
        error = "picture " + path + ": " + stbi_failure_reason();
        return false;
    }
    image.pixels.assign(
        data, data + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace ss

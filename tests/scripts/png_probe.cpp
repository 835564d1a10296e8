// png_probe: facts about a PNG for the window tests, one "key value" line each:
//   size W H
//   colours N                  distinct colours in the whole picture
//   region_colours N           distinct colours in the region, when --region is given
//   pixel R G B                the pixel at the fractions, when --pixel is given
// Usage: png_probe FILE [--region FX0 FY0 FX1 FY1] [--pixel FX FY]
// Fractions run from the top-left corner (0 0) to the bottom-right (1 1).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <stb_image.h>

namespace {

int Distinct(const unsigned char* p, int w, int x0, int y0, int x1, int y1) {
    std::set<unsigned> seen;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const unsigned char* c =
                p + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            seen.insert(static_cast<unsigned>(c[0]) << 16 | static_cast<unsigned>(c[1]) << 8 |
                        c[2]);
        }
    }
    return static_cast<int>(seen.size());
}

int Clamp(int v, int hi) {
    return v < 0 ? 0 : (v > hi ? hi : v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: png_probe FILE [--region FX0 FY0 FX1 FY1] [--pixel FX FY]\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(argv[1], &w, &h, &n, 4);
    if (pixels == nullptr) {
        std::fprintf(stderr, "png_probe: %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    std::printf("size %d %d\n", w, h);
    std::printf("colours %d\n", Distinct(pixels, w, 0, 0, w, h));
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--region") == 0 && i + 4 < argc) {
            const int x0 = Clamp(static_cast<int>(std::atof(argv[i + 1]) * w), w);
            const int y0 = Clamp(static_cast<int>(std::atof(argv[i + 2]) * h), h);
            const int x1 = Clamp(static_cast<int>(std::atof(argv[i + 3]) * w), w);
            const int y1 = Clamp(static_cast<int>(std::atof(argv[i + 4]) * h), h);
            std::printf("region_colours %d\n", Distinct(pixels, w, x0, y0, x1, y1));
            i += 4;
        } else if (std::strcmp(argv[i], "--pixel") == 0 && i + 2 < argc) {
            const int x = Clamp(static_cast<int>(std::atof(argv[i + 1]) * w), w - 1);
            const int y = Clamp(static_cast<int>(std::atof(argv[i + 2]) * h), h - 1);
            const unsigned char* c =
                pixels +
                (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            std::printf("pixel %d %d %d\n", c[0], c[1], c[2]);
            i += 2;
        } else {
            std::fprintf(stderr, "png_probe: unknown argument %s\n", argv[i]);
            stbi_image_free(pixels);
            return 2;
        }
    }
    stbi_image_free(pixels);
    return 0;
}

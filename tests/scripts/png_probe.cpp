// png_probe: facts about a PNG for the window tests, one "key value" line each:
//   size W H
//   colours N                  distinct colours in the whole picture
//   region_colours N           distinct colours in the region, when --region is given
//   pixel R G B                the pixel at the fractions, when --pixel is given
//   extent X0 Y0 X1 Y1 N       the box (fractions) around the N pixels of the region that
//                              have the colour's hue, whatever their shading, when
//                              --extent is given ("extent none" when none has)
// Usage: png_probe FILE [--region FX0 FY0 FX1 FY1] [--pixel FX FY]
//                       [--extent FX0 FY0 FX1 FY1 RRGGBB]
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

// A lit surface is its colour times a brightness, so the channels over the brightest one
// tell a material apart under any shading; very dark pixels say too little to count.
bool SameHue(const unsigned char* c, const float (&target)[3]) {
    const int top = c[0] > c[1] ? (c[0] > c[2] ? c[0] : c[2]) : (c[1] > c[2] ? c[1] : c[2]);
    if (top < 40) return false;
    for (int k = 0; k < 3; ++k) {
        const float ratio = static_cast<float>(c[k]) / static_cast<float>(top);
        if (ratio - target[k] > 0.12f || target[k] - ratio > 0.12f) return false;
    }
    return true;
}

void PrintExtent(const unsigned char* p, int w, int h, int x0, int y0, int x1, int y1,
                 unsigned colour) {
    const float rgb[3] = {static_cast<float>(colour >> 16 & 0xff),
                          static_cast<float>(colour >> 8 & 0xff),
                          static_cast<float>(colour & 0xff)};
    const float top =
        rgb[0] > rgb[1] ? (rgb[0] > rgb[2] ? rgb[0] : rgb[2]) : (rgb[1] > rgb[2] ? rgb[1] : rgb[2]);
    const float target[3] = {rgb[0] / top, rgb[1] / top, rgb[2] / top};
    int minX = w, minY = h, maxX = -1, maxY = -1, count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const unsigned char* c =
                p + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            if (!SameHue(c, target)) continue;
            ++count;
            minX = x < minX ? x : minX;
            minY = y < minY ? y : minY;
            maxX = x > maxX ? x : maxX;
            maxY = y > maxY ? y : maxY;
        }
    }
    if (count == 0) {
        std::printf("extent none\n");
        return;
    }
    std::printf("extent %.4f %.4f %.4f %.4f %d\n", static_cast<double>(minX) / w,
                static_cast<double>(minY) / h, static_cast<double>(maxX + 1) / w,
                static_cast<double>(maxY + 1) / h, count);
}

int Clamp(int v, int hi) {
    return v < 0 ? 0 : (v > hi ? hi : v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: png_probe FILE [--region FX0 FY0 FX1 FY1] [--pixel FX FY] "
                     "[--extent FX0 FY0 FX1 FY1 RRGGBB]\n");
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
        } else if (std::strcmp(argv[i], "--extent") == 0 && i + 5 < argc) {
            const int x0 = Clamp(static_cast<int>(std::atof(argv[i + 1]) * w), w);
            const int y0 = Clamp(static_cast<int>(std::atof(argv[i + 2]) * h), h);
            const int x1 = Clamp(static_cast<int>(std::atof(argv[i + 3]) * w), w);
            const int y1 = Clamp(static_cast<int>(std::atof(argv[i + 4]) * h), h);
            PrintExtent(pixels, w, h, x0, y0, x1, y1,
                        static_cast<unsigned>(std::strtoul(argv[i + 5], nullptr, 16)));
            i += 5;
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

// One frame as the GL renderer sees it: a camera, the lit meshes, trails, world-space
// texts and the UI in drawing order, all flattened out of the scene by scene_gather.cpp.
// The renderer never walks the scene itself, so it can be tested with hand-made lists
// and the scene model can change without touching GL code. Cleared and refilled every
// frame; the vectors keep their capacity, so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "app/font_atlas.h"
#include "app/primitive_meshes.h"

namespace ss {

// A span of characters inside DrawList::chars.
struct TextRef {
    uint32_t offset = 0;
    uint32_t length = 0;
};

struct DrawCamera {
    glm::mat4 view{1.0f};        // world -> camera space (left-handed, +Z ahead)
    glm::mat4 projection{1.0f};  // camera space -> GL clip space
    glm::vec3 position{0.0f};
    glm::vec4 clearColor{0.45f, 0.62f, 0.82f, 1.0f};
};

struct DrawMesh {
    PrimitiveShape shape = PrimitiveShape::Cube;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    bool transparent = false;  // blended after the opaque ones (also when alpha < 1)
    bool castsShadow = true;
};

struct TrailVertex {
    glm::vec3 position;
    float width;  // metres across
    float alpha;  // 0..1, times the trail's colour alpha
};

struct DrawTrail {
    uint32_t firstPoint = 0;  // into DrawList::trailPoints, oldest first
    uint32_t pointCount = 0;
    glm::vec4 color{1.0f};
};

struct DrawWorldText {
    TextRef text;
    glm::mat4 model{1.0f};  // the text's node; glyphs lie in its XY plane, facing -Z
    float metresPerPixel = 0.01f;
    float pixelSize = 48.0f;
    glm::vec4 color{1.0f};
};

enum class UiItemKind { Rect, Text };

struct DrawUiItem {
    UiItemKind kind = UiItemKind::Rect;
    // Screen pixels from the bottom-left, y up: bottom-left, top-left, top-right,
    // bottom-right, so turned and scaled elements keep their shape.
    glm::vec2 corners[4] = {};
    glm::vec4 color{1.0f};
    int picture = -1;  // Rect: index into DrawList::pictures, -1 plain colour
    TextRef text;      // Text only
    float pixelSize = 24.0f;
    TextAlign horizontal = TextAlign::Middle;
    TextAlign vertical = TextAlign::Middle;

    void SetBox(glm::vec2 min, glm::vec2 max) {
        corners[0] = min;
        corners[1] = {min.x, max.y};
        corners[2] = max;
        corners[3] = {max.x, min.y};
    }
};

struct DrawList {
    glm::ivec2 screenSize{540, 960};
    DrawCamera camera;
    bool hasCamera = false;
    // The way the light travels; the scene's gathering turns it with the camera.
    glm::vec3 lightDirection{-0.35f, -0.85f, 0.4f};
    // Metres from the camera where meshes start to fade into the clear colour, and where
    // the fade is full (three quarters of the way).
    float fogStart = 45.0f;
    float fogEnd = 130.0f;
    std::vector<DrawMesh> meshes;
    std::vector<TrailVertex> trailPoints;
    std::vector<DrawTrail> trails;
    std::vector<DrawWorldText> worldTexts;
    std::vector<DrawUiItem> ui;         // back to front
    std::vector<std::string> pictures;  // picture names the UI refers to
    std::string chars;

    void Clear() {
        hasCamera = false;
        meshes.clear();
        trailPoints.clear();
        trails.clear();
        worldTexts.clear();
        ui.clear();
        chars.clear();
    }
    TextRef AddText(std::string_view text) {
        const TextRef ref{static_cast<uint32_t>(chars.size()), static_cast<uint32_t>(text.size())};
        chars.append(text);
        return ref;
    }
    std::string_view Text(TextRef ref) const {
        return std::string_view(chars).substr(ref.offset, ref.length);
    }
    int PictureIndex(std::string_view name) {
        for (size_t i = 0; i < pictures.size(); ++i) {
            if (pictures[i] == name) return static_cast<int>(i);
        }
        pictures.emplace_back(name);
        return static_cast<int>(pictures.size() - 1);
    }
};

}  // namespace ss

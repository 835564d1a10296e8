// GL passes behind GlRenderer: lit primitives, blob shadows, trails, world text and the UI.
#include "app/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "app/png_file.h"

namespace ss {

namespace {

// Besides the light: each primitive shades from a little darker at its foot to a little
// lighter at its top (its own unit height, so every wall, crate and limb reads as a solid),
// the track's surface at height 0 shows bands across it every 2 m so its speed shows, and
// the far end of the track fades into the sky colour.
constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
out float vHeight;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
    vHeight = clamp(aPosition.y + 0.5, 0.0, 1.0);
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// Light is an ambient base, a sky term from the normal's y and a diffuse term: a face turned
// straight up and at the light gets 0.32 + 0.18 + 0.62 = 1.12, one turned straight down and unlit
// gets 0.32, before the height factor. The bands repeat every 4 m of world z: z = 1 gives fract
// 0.25 and 0.93, z = 3 gives 0.75 and full light. Fog stops at 0.75, so a far object keeps a
// quarter of its own colour. uFog.x and uFog.y must differ, since their difference is the divisor.
constexpr std::string_view kLitFragment = R"(
precision mediump float;
in vec3 vNormal;
in vec3 vWorld;
in float vHeight;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;  // distance where the fade starts, distance of the full fade
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    float light = (0.32 + 0.18 * sky + 0.62 * diffuse) * mix(0.8, 1.08, vHeight);
    if (n.y > 0.9 && abs(vWorld.y) < 0.02) light *= mix(0.93, 1.0, step(0.5, fract(vWorld.z * 0.25)));
    float fog = clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 0.75);
    fragColor = vec4(mix(uColor.rgb * light, uFogColor, fog), uColor.a);
}
)";

// Positions arrive already placed, in world space or in framebuffer pixels, so one matrix is
// enough and the same program serves shadows, trails, texts and the UI.
constexpr std::string_view kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// The uMode numbers are those of SpriteMode; 0 matches no branch and leaves the vertex colour
// alone. Text takes its coverage from the red channel only. The blob measures the distance from
// the quad's middle: full strength up to 0.35, nothing from 1.0 on, which is reached at the middle
// of each edge, so the corners stay empty and a stretched quad shows an ellipse.
constexpr std::string_view kSpriteFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform int uMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uMode == 1) {
        c.a *= texture(uTexture, vUv).r;
    } else if (uMode == 2) {
        c *= texture(uTexture, vUv);
    } else if (uMode == 3) {
        float d = length(vUv * 2.0 - 1.0);
        c.a *= 1.0 - smoothstep(0.35, 1.0, d);
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// Alpha from here up counts as opaque, so a colour a rounding error short of 1 still writes depth
// and skips the sorting.
constexpr float kOpaqueAlpha = 0.999f;

// Half extents of each primitive in its own space.
constexpr std::array<glm::vec3, static_cast<size_t>(PrimitiveShape::Count)> kHalfExtents{
    {{0.5f, 0.5f, 0.5f},
     {0.5f, 0.5f, 0.5f},
     {0.5f, 1.0f, 0.5f},
     {0.5f, 1.0f, 0.5f},
     {5.0f, 0.0f, 5.0f},
     {0.5f, 0.5f, 0.0f}}};

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 min, max;
};

// Each column of the model matrix is a local axis in world space; adding their absolute values,
// scaled by the half extents, gives the tightest axis-aligned box around the turned local box. A
// unit cube scaled to 2 x 1 x 4 and turned 90 degrees about y gets the extent (2, 0.5, 1). The
// table is indexed by the shape, so its rows must stay in the order of PrimitiveShape.
Bounds WorldBounds(const DrawMesh& mesh) {
    const glm::vec3 h = kHalfExtents[static_cast<size_t>(mesh.shape)];
    const glm::vec3 centre(mesh.model[3]);
    glm::vec3 extent(0.0f);
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(glm::vec3(mesh.model[axis])) * h[axis];
    return {centre - extent, centre + extent};
}

// Flat, wide surfaces that other objects stand on.
bool IsGround(const DrawMesh& mesh, const Bounds& b) {
    // A plane counts whatever its size or tilt; a cube has to pass the test below.
    if (mesh.shape == PrimitiveShape::Plane) return true;
    if (mesh.shape != PrimitiveShape::Cube) return false;
    const float width = b.max.x - b.min.x, depth = b.max.z - b.min.z, height = b.max.y - b.min.y;
    // The narrower side decides: a slab 10 x 3 and 0.5 high passes, as 0.5 < 0.75, while a 2 m
    // crate fails, as 2 is not below 0.5.
    return std::min(width, depth) >= 1.5f && height < 0.25f * std::min(width, depth);
}

}  // namespace

// Names start at 0 and are deleted only when set, so a renderer whose Init never ran or stopped
// early issues no delete calls here. In pictures_ a 0 stands for a picture that could not be
// loaded.
GlRenderer::~GlRenderer() {
    for (GpuMesh& m : meshes_) {
        if (m.vao != 0) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo != 0) glDeleteBuffers(1, &m.vbo);
        if (m.ibo != 0) glDeleteBuffers(1, &m.ibo);
    }
    if (spriteVao_ != 0) glDeleteVertexArrays(1, &spriteVao_);
    if (spriteVbo_ != 0) glDeleteBuffers(1, &spriteVbo_);
    for (auto& [name, texture] : pictures_) {
        if (texture != 0) glDeleteTextures(1, &texture);
    }
}

// Stops at the first failure and passes on the message of the step that failed. ready_ is set
// last, so after a failed Init Render returns without drawing.
bool GlRenderer::Init(const GlRendererOptions& options, std::string& error) {
    options_ = options;
    if (!litShader_.Build("lit", kLitVertex, kLitFragment, error)) return false;
    if (!spriteShader_.Build("sprite", kSpriteVertex, kSpriteFragment, error)) return false;
    if (!fonts_.Open(options.fontPath, error)) return false;
    UploadMeshes();

    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    // The vertex array remembers the buffer name and the layout, not the storage. The buffer can
    // therefore stay empty here and be reallocated by DrawSprites without setting the attributes
    // again.
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
    // Locations 0, 1 and 2 are those declared in kSpriteVertex; a change to SpriteVertex or to the
    // shader has to be made in both.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
    glBindVertexArray(0);

    // These vectors are cleared, not freed, between uses, so they reach a steady size and frames
    // stop allocating for them.
    sprites_.reserve(16384);
    batches_.reserve(256);
    glyphs_.reserve(1024);
    order_.reserve(1024);
    grounds_.reserve(64);
    ready_ = true;
    return true;
}

// Fills meshes_ in enum order, because DrawMeshes picks the entry by the shape's number.
void GlRenderer::UploadMeshes() {
    for (size_t i = 0; i < static_cast<size_t>(PrimitiveShape::Count); ++i) {
        const MeshData data = BuildPrimitive(static_cast<PrimitiveShape>(i));
        GpuMesh& m = meshes_[i];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        // The index buffer binding is part of the vertex array's state, so it is made while m.vao
        // is bound and must not be undone before the array is unbound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glBindVertexArray(0);
        // The count goes with GL_UNSIGNED_SHORT in DrawMeshes, which has to match the uint16_t
        // indices uploaded above.
        m.indexCount = static_cast<GLsizei>(data.indices.size());
    }
}

// Sets the GL state each pass relies on, so the order of the blocks matters. sprites_ and batches_
// are shared by three sprite passes; each one clears them, builds its quads and draws before the
// next begins. Without a camera only the clear and the UI are drawn.
void GlRenderer::Render(const DrawList& list, glm::ivec2 size) {
    if (!ready_) return;
    glViewport(0, 0, size.x, size.y);
    const glm::vec4 clear =
        list.hasCamera ? list.camera.clearColor : glm::vec4(0.1f, 0.1f, 0.12f, 1.0f);
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClearDepth(1.0);
    // glClear obeys the depth mask, so with the mask off the old depth values would survive into
    // this frame.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Destination alpha stays opaque, so captures never come out see-through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    if (list.hasCamera) {
        // Kept in a member because DrawMeshes reads it in both mesh passes; it has to be set
        // before the first of them.
        viewProjection_ = list.camera.projection * list.camera.view;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        DrawMeshes(list, false);

        // Shadow and trail quads have no fixed winding towards the camera, so culling would drop
        // some of them. They are still tested against the depth of the opaque meshes, but write
        // none, so they cannot hide each other or what is drawn later.
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        sprites_.clear();
        batches_.clear();
        BuildShadows(list);
        BuildTrails(list);
        DrawSprites(viewProjection_);

        glEnable(GL_CULL_FACE);
        DrawMeshes(list, true);
        glDisable(GL_CULL_FACE);

        sprites_.clear();
        batches_.clear();
        BuildWorldTexts(list);
        // Flush comes after the last Layout of the pass and before the draw that samples the
        // atlas; the UI pass keeps the same order.
        fonts_.Flush();
        DrawSprites(viewProjection_);
    }

    // With no depth test the UI covers the scene, and later items cover earlier ones.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    sprites_.clear();
    batches_.clear();
    BuildUi(list);
    fonts_.Flush();
    // One unit is one pixel, with the origin at the bottom left and y upwards, which is the space
    // the UI corners are given in.
    DrawSprites(glm::ortho(0.0f, static_cast<float>(size.x), 0.0f, static_cast<float>(size.y),
                           -1.0f, 1.0f));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Called twice a frame; each mesh goes to one pass or to none. Alpha 1 without the transparent
// flag is opaque, alpha 0.5 or the flag makes it transparent, and alpha 0 is skipped in both
// passes.
void GlRenderer::DrawMeshes(const DrawList& list, bool transparent) {
    order_.clear();
    for (uint32_t i = 0; i < list.meshes.size(); ++i) {
        const bool isTransparent =
            list.meshes[i].transparent || list.meshes[i].color.w < kOpaqueAlpha;
        if (isTransparent == transparent && list.meshes[i].color.w > 0.0f) order_.push_back(i);
    }
    if (order_.empty()) return;
    if (transparent) {
        // Back to front along the view direction, so blending composes correctly.
        const auto depth = [&](uint32_t i) {
            // The fourth column is the object's origin, so whole objects are ordered by that point
            // alone. View z grows away from the camera: an object at 12 is drawn before one at 5.
            return (list.camera.view * list.meshes[i].model[3]).z;
        };
        std::sort(order_.begin(), order_.end(),
                  [&](uint32_t a, uint32_t b) { return depth(a) > depth(b); });
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    } else {
        glDepthMask(GL_TRUE);
    }
    litShader_.Use();
    const GLint mvp = litShader_.Uniform("uMvp");
    const GLint normalMatrix = litShader_.Uniform("uNormalMatrix");
    const GLint color = litShader_.Uniform("uColor");
    const GLint model = litShader_.Uniform("uModel");
    // lightDirection is the way the light travels, while the shader needs the way towards it. It
    // must not be zero, as it is normalized here.
    const glm::vec3 toLight = -glm::normalize(list.lightDirection);
    glUniform3fv(litShader_.Uniform("uToLight"), 1, glm::value_ptr(toLight));
    glUniform3fv(litShader_.Uniform("uEye"), 1, glm::value_ptr(list.camera.position));
    // Fading to the clear colour makes the far end of the scene blend into the background.
    glUniform3fv(litShader_.Uniform("uFogColor"), 1,
                 glm::value_ptr(glm::vec3(list.camera.clearColor)));
    glUniform2f(litShader_.Uniform("uFog"), list.fogStart, list.fogEnd);
    for (const uint32_t i : order_) {
        const DrawMesh& mesh = list.meshes[i];
        const GpuMesh& gpu = meshes_[static_cast<size_t>(mesh.shape)];
        // Only the rotation and scale matter for winding and normals, so the translation is
        // dropped. Scale (-1, 1, 1) has a negative determinant and flips the winding; (-1, -1, 1)
        // mirrors twice and keeps it.
        const glm::mat3 linear(mesh.model);
        // Outward faces wind clockwise on screen in our left-handed space; a mirroring
        // scale turns them around.
        glFrontFace(glm::determinant(linear) < 0.0f ? GL_CCW : GL_CW);
        const glm::mat4 m = viewProjection_ * mesh.model;
        // The inverse transpose keeps normals at right angles to a surface under uneven scale:
        // stretching x by 2 halves the normal's x part. The fragment shader restores the length.
        const glm::mat3 n = glm::transpose(glm::inverse(linear));
        glUniformMatrix4fv(mvp, 1, GL_FALSE, glm::value_ptr(m));
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(mesh.model));
        glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, glm::value_ptr(n));
        glUniform4fv(color, 1, glm::value_ptr(mesh.color));
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
    glBindVertexArray(0);
    glFrontFace(GL_CW);
}

// Collects the ground surfaces first, since an object may come before its ground in the list, then
// lays one blob under each remaining caster. Meshes with alpha below 0.3 cast nothing.
void GlRenderer::BuildShadows(const DrawList& list) {
    grounds_.clear();
    for (uint32_t i = 0; i < list.meshes.size(); ++i) {
        if (IsGround(list.meshes[i], WorldBounds(list.meshes[i]))) grounds_.push_back(i);
    }
    for (uint32_t i = 0; i < list.meshes.size(); ++i) {
        const DrawMesh& mesh = list.meshes[i];
        if (!mesh.castsShadow || mesh.color.w < 0.3f) continue;
        const Bounds b = WorldBounds(mesh);
        if (IsGround(mesh, b)) continue;
        // centre.y holds world z, not height; the tests below compare it with gb.min.z and
        // gb.max.z.
        const glm::vec2 centre((b.min.x + b.max.x) * 0.5f, (b.min.z + b.max.z) * 0.5f);
        // The highest ground surface under the object's centre that it is not below.
        float groundY = -1e30f;
        for (const uint32_t g : grounds_) {
            const Bounds gb = WorldBounds(list.meshes[g]);
            if (centre.x < gb.min.x || centre.x > gb.max.x || centre.y < gb.min.z ||
                centre.y > gb.max.z)
                continue;
            // The 0.05 lets an object sunk slightly into the ground keep its shadow. For one with
            // its foot at 1.0, surfaces at 0 and 0.9 both qualify and 0.9 wins, while a roof at 3
            // is ignored.
            if (gb.max.y <= b.min.y + 0.05f) groundY = std::max(groundY, gb.max.y);
        }
        // The starting value is still there: no ground lies below the centre, so there is nothing
        // to darken.
        if (groundY < -1e29f) continue;
        const float height = b.min.y - groundY;
        // Fades in a straight line with height: 0.38 on the ground, 0.19 at 2 m, gone at 4 m.
        const float strength = 0.38f * std::clamp(1.0f - height / 4.0f, 0.0f, 1.0f);
        if (strength <= 0.0f) continue;
        // Half the blob's size as a share of the object's width: 0.65 on the ground, so the blob
        // is 1.3 times as wide, growing to 0.85 from 2 m up.
        const float spread = 0.65f + 0.1f * std::min(height, 2.0f);
        const float rx = (b.max.x - b.min.x) * spread, rz = (b.max.z - b.min.z) * spread;
        // Raised by a centimetre so the blob does not flicker against the ground it lies on.
        const float y = groundY + 0.01f;
        AddQuad({centre.x - rx, y, centre.y - rz}, {centre.x + rx, y, centre.y - rz},
                {centre.x + rx, y, centre.y + rz}, {centre.x - rx, y, centre.y + rz}, {0, 0},
                {1, 1}, {0.0f, 0.0f, 0.0f, strength}, SpriteMode::Blob, 0);
    }
}

// All trails share trailPoints, each owning pointCount entries from firstPoint. Every neighbouring
// pair of points becomes one quad turned to the camera, so 5 points give up to 4 quads.
void GlRenderer::BuildTrails(const DrawList& list) {
    for (const DrawTrail& trail : list.trails) {
        if (trail.pointCount < 2) continue;
        const TrailVertex* p = list.trailPoints.data() + trail.firstPoint;
        for (uint32_t k = 0; k + 1 < trail.pointCount; ++k) {
            const TrailVertex& a = p[k];
            const TrailVertex& b = p[k + 1];
            const glm::vec3 along = b.position - a.position;
            const glm::vec3 toCamera = list.camera.position - (a.position + b.position) * 0.5f;
            glm::vec3 side = glm::cross(along, toCamera);
            const float len = glm::length(side);
            // The cross product vanishes when both points coincide or the segment points straight
            // at the camera. There is no sideways direction then, and dividing would give invalid
            // positions.
            if (len < 1e-6f) continue;
            side /= len;  // across the streak, facing the camera
            const glm::vec3 sa = side * (a.width * 0.5f), sb = side * (b.width * 0.5f);
            // The trail's alpha scales each point's own; the two ends differ, so the streak fades
            // smoothly along the quad.
            const glm::vec4 ca(glm::vec3(trail.color), trail.color.w * a.alpha);
            const glm::vec4 cb(glm::vec3(trail.color), trail.color.w * b.alpha);
            const glm::vec3 corners[4] = {a.position - sa, b.position - sb, b.position + sb,
                                          a.position + sa};
            const glm::vec4 colors[4] = {ca, cb, cb, ca};
            AddQuadColors(corners, colors, SpriteMode::Solid);
        }
    }
}

// Lays out each text in pixels, then scales it to metres and places it with the model matrix: at
// 0.01 metres per pixel, a glyph corner at x = 50 lands 0.5 from the model's origin.
void GlRenderer::BuildWorldTexts(const DrawList& list) {
    for (const DrawWorldText& text : list.worldTexts) {
        glyphs_.clear();
        fonts_.Layout(list.Text(text.text), text.pixelSize, {0, 0}, {0, 0}, TextAlign::Middle,
                      TextAlign::Middle, glyphs_);
        const float s = text.metresPerPixel;
        for (const GlyphQuad& g : glyphs_) {
            const auto at = [&](float x, float y) {
                return glm::vec3(text.model * glm::vec4(x * s, y * s, 0.0f, 1.0f));
            };
            AddQuad(at(g.min.x, g.min.y), at(g.max.x, g.min.y), at(g.max.x, g.max.y),
                    at(g.min.x, g.max.y), g.uvMin, g.uvMax, text.color, SpriteMode::Text,
                    fonts_.texture());
        }
    }
}

// Keeps the list's order, since that order decides what lies on top. Corners run bottom left, top
// left, top right, bottom right in the element's own frame, so turned elements work too.
void GlRenderer::BuildUi(const DrawList& list) {
    for (const DrawUiItem& item : list.ui) {
        if (item.color.w <= 0.0f) continue;
        const glm::vec2* c = item.corners;
        if (item.kind == UiItemKind::Rect) {
            // A negative index means no picture, and Picture gives 0 for one that cannot be
            // loaded; both fall back to a plain rectangle.
            const GLuint texture =
                item.picture >= 0 ? Picture(list.pictures[static_cast<size_t>(item.picture)]) : 0;
            // v runs from 1 at the bottom to 0 at the top, which puts the first row of the
            // uploaded image at the upper edge.
            AddQuad({c[0], 0}, {c[3], 0}, {c[2], 0}, {c[1], 0}, {0, 1}, {1, 0}, item.color,
                    texture != 0 ? SpriteMode::Picture : SpriteMode::Solid, texture);
            continue;
        }
        // Text is laid out in the element's own frame, then placed with its corners.
        const glm::vec2 across = c[3] - c[0], up = c[1] - c[0];
        const float width = glm::length(across), height = glm::length(up);
        // A collapsed element has no room for text, and its axes below would divide by zero.
        if (width <= 0.0f || height <= 0.0f) continue;
        const glm::vec2 xUnit = across / width, yUnit = up / height;
        glyphs_.clear();
        fonts_.Layout(list.Text(item.text), item.pixelSize, {0, 0}, {width, height},
                      item.horizontal, item.vertical, glyphs_);
        const auto at = [&](float x, float y) {
            // With c[0] at (100, 50) and upright axes, a glyph corner at (10, 5) goes to (110,
            // 55).
            return glm::vec3(c[0] + xUnit * x + yUnit * y, 0.0f);
        };
        for (const GlyphQuad& g : glyphs_) {
            AddQuad(at(g.min.x, g.min.y), at(g.max.x, g.min.y), at(g.max.x, g.max.y),
                    at(g.min.x, g.max.y), g.uvMin, g.uvMax, item.color, SpriteMode::Text,
                    fonts_.texture());
        }
    }
}

// Corners go around the quad, with uvA and uvC at the opposite corners a and c. A quad joins the
// last batch only if mode and texture match, which saves draw calls without changing the drawing
// order.
void GlRenderer::AddQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uvA,
                         glm::vec2 uvC, glm::vec4 color, SpriteMode mode, GLuint texture) {
    if (batches_.empty() || batches_.back().mode != mode || batches_.back().texture != texture) {
        batches_.push_back({static_cast<uint32_t>(sprites_.size()), 0, mode, texture});
    }
    // The other two corners mix the given ones: uvA (0, 1) and uvC (1, 0) give uvB (1, 1) and uvD
    // (0, 0).
    const glm::vec2 uvB(uvC.x, uvA.y), uvD(uvA.x, uvC.y);
    sprites_.insert(sprites_.end(), {{a, uvA, color},
                                     {b, uvB, color},
                                     {c, uvC, color},
                                     {a, uvA, color},
                                     {c, uvC, color},
                                     {d, uvD, color}});
    batches_.back().count += 6;
}

// Like AddQuad, but with a colour per corner and no texture. All uv are zero, so it suits Solid,
// the mode that never reads them.
void GlRenderer::AddQuadColors(const glm::vec3 (&p)[4], const glm::vec4 (&c)[4], SpriteMode mode) {
    if (batches_.empty() || batches_.back().mode != mode || batches_.back().texture != 0) {
        batches_.push_back({static_cast<uint32_t>(sprites_.size()), 0, mode, 0});
    }
    const glm::vec2 uv(0.0f);
    sprites_.insert(sprites_.end(), {{p[0], uv, c[0]},
                                     {p[1], uv, c[1]},
                                     {p[2], uv, c[2]},
                                     {p[0], uv, c[0]},
                                     {p[2], uv, c[2]},
                                     {p[3], uv, c[3]}});
    batches_.back().count += 6;
}

// Uploads everything in sprites_ and draws it batch by batch. The caller sets blending, depth and
// culling beforehand.
void GlRenderer::DrawSprites(const glm::mat4& matrix) {
    if (sprites_.empty()) return;
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const size_t bytes = sprites_.size() * sizeof(SpriteVertex);
    if (bytes > spriteCapacity_) {
        // Grows to at least double, so a slowly rising count rarely reallocates: from 1000 bytes,
        // a need of 1200 gives 2000 and a need of 5000 gives 5000.
        spriteCapacity_ = std::max(bytes, spriteCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteCapacity_), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    // The same buffer is refilled for each sprite pass of a frame; GL runs commands in order, so
    // earlier draws still see their own data.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sprites_.data());
    spriteShader_.Use();
    glUniformMatrix4fv(spriteShader_.Uniform("uMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform1i(spriteShader_.Uniform("uTexture"), 0);
    const GLint mode = spriteShader_.Uniform("uMode");
    glActiveTexture(GL_TEXTURE0);
    for (const SpriteBatch& batch : batches_) {
        glUniform1i(mode, static_cast<int>(batch.mode));
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first),
                     static_cast<GLsizei>(batch.count));
    }
    glBindVertexArray(0);
}

// Loads a picture on first use and keeps the texture until the renderer is destroyed. A file
// changed on disk later is not read again.
GLuint GlRenderer::Picture(const std::string& name) {
    if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
    GLuint texture = 0;
    RgbaImage image;
    std::string error;
    const std::string path = options_.pictureFolder + "/" + name + ".png";
    if (!options_.pictureFolder.empty() && std::filesystem::exists(path) &&
        ReadPng(path, image, error)) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.pixels.data());
        // No mipmaps are uploaded, and the default minifying filter needs them; without this line
        // the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    pictures_.emplace(name, texture);  // a missing picture is looked up once, then drawn plain
    return texture;
}

void GlRenderer::ReadPixels(glm::ivec2 size, std::vector<uint8_t>& rgba) const {
    // Four bytes a pixel with no row padding, so 640 x 360 takes 921600 bytes. Both sides of size
    // must not be negative.
    rgba.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

}  // namespace ss

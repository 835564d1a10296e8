// Reads the world's render, text and UI components into the frame's draw list. Character
// bodies (skinned renderers) are drawn as a small figure of primitives posed from their
// animator, since the game ships no skeletal meshes.
#include "app/scene_gather.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world_text.h"

namespace ss {

namespace {

constexpr float kWorldTextPixels = 64.0f;  // glyph resolution of world-space labels

PrimitiveShape ShapeOf(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere:
            return PrimitiveShape::Sphere;
        case PrimitiveType::Capsule:
            return PrimitiveShape::Capsule;
        case PrimitiveType::Cylinder:
            return PrimitiveShape::Cylinder;
        case PrimitiveType::Plane:
            return PrimitiveShape::Plane;
        case PrimitiveType::Quad:
            return PrimitiveShape::Quad;
        default:
            return PrimitiveShape::Cube;
    }
}

void AddPart(DrawList& list, const glm::mat4& model, glm::vec4 color, bool transparent,
             bool shadow) {
    DrawMesh part;
    part.shape = PrimitiveShape::Cube;
    part.model = model;
    part.color = color;
    part.transparent = transparent;
    part.castsShadow = shadow;
    list.meshes.push_back(part);
}

// A limb hanging from its joint, swung forward by swing degrees and out by spread.
glm::mat4 Limb(const glm::mat4& body, glm::vec3 joint, glm::vec3 size, float swing, float spread) {
    glm::mat4 m = glm::translate(body, joint);
    m = glm::rotate(m, glm::radians(spread), glm::vec3(0, 0, 1));
    m = glm::rotate(m, glm::radians(-swing), glm::vec3(1, 0, 0));
    m = glm::translate(m, glm::vec3(0, -size.y * 0.5f, 0));
    return glm::scale(m, size);
}

// The figure fills the capsule's space (2 m tall, feet at -1), so a designer's scale
// means the same as on a capsule.
void AddFigure(DrawList& list, const glm::mat4& model, glm::vec4 color, bool transparent,
               const BodyPose& pose) {
    glm::mat4 body = glm::translate(model, glm::vec3(0, pose.lift - 1.0f, 0));
    body = glm::rotate(body, glm::radians(pose.pitch), glm::vec3(1, 0, 0));  // about the feet
    body = glm::translate(body, glm::vec3(0, 1.0f, 0));
    const glm::vec4 skin =
        glm::vec4(glm::mix(glm::vec3(color), glm::vec3(1.0f, 0.85f, 0.7f), 0.6f), color.w);
    const glm::vec3 leg(0.22f, 0.9f, 0.24f), arm(0.16f, 0.68f, 0.16f);
    AddPart(list, Limb(body, {-0.14f, -0.1f, 0}, leg, pose.leftLeg, 0),
            color * glm::vec4(0.75f, 0.75f, 0.75f, 1), transparent, false);
    AddPart(list, Limb(body, {0.14f, -0.1f, 0}, leg, pose.rightLeg, 0),
            color * glm::vec4(0.75f, 0.75f, 0.75f, 1), transparent, false);
    AddPart(
        list,
        glm::scale(glm::translate(body, glm::vec3(0, 0.25f, 0)), glm::vec3(0.56f, 0.72f, 0.32f)),
        color, transparent, true);
    AddPart(list, Limb(body, {-0.37f, 0.56f, 0}, arm, pose.leftArm, -pose.armsRaise), color,
            transparent, false);
    AddPart(list, Limb(body, {0.37f, 0.56f, 0}, arm, pose.rightArm, pose.armsRaise), color,
            transparent, false);
    DrawMesh head;
    head.shape = PrimitiveShape::Sphere;
    head.model = glm::scale(glm::translate(body, glm::vec3(0, 0.82f, 0)), glm::vec3(0.4f));
    head.color = skin;
    head.transparent = transparent;
    head.castsShadow = false;
    list.meshes.push_back(head);
}

void GatherCamera(World& world, glm::ivec2 screenSize, DrawList& list) {
    const auto cameras = world.Service<Graphics>().cameras();
    // Cameras draw in ascending depth and each clears the screen, so the last one is seen.
    if (cameras.empty()) return;
    const Camera& camera = *cameras.back();
    list.hasCamera = true;
    list.camera.view = camera.viewMatrix();
    list.camera.projection = camera.projectionMatrix();
    list.camera.position = camera.transform().position();
    list.camera.clearColor = camera.backgroundColor();
    // The light falls from over the camera's right shoulder, so the faces the player sees
    // are the lit ones whichever way the camera looks.
    const Transform& eye = camera.transform();
    list.lightDirection =
        glm::normalize(eye.forward() * 0.55f + glm::vec3(0, -0.85f, 0) - eye.right() * 0.3f);
    (void)screenSize;
}

void GatherRenderers(World& world, DrawList& list) {
    for (Renderer* r : world.Service<Graphics>().renderers()) {
        const Material material = r->sharedMaterial();
        const glm::vec4 color = material.color();
        const bool transparent = material.transparent();
        const glm::mat4& model = r->transform().localToWorldMatrix();
        if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r)) {
            const Animator* animator = skinned->animator();
            AddFigure(list, model, color, transparent,
                      animator != nullptr ? animator->currentPose() : BodyPose{});
            continue;
        }
        if (r->primitive() == PrimitiveType::None && r->mesh().empty()) continue;
        // Named meshes have no asset files: they show as their primitive (a cube by default).
        DrawMesh mesh;
        mesh.shape = ShapeOf(r->primitive());
        mesh.model = model;
        mesh.color = color;
        mesh.transparent = transparent;
        mesh.castsShadow = r->castShadows();
        list.meshes.push_back(mesh);
    }
}

void GatherTrails(World& world, DrawList& list) {
    const double now = world.time().time();
    for (const TrailRenderer* trail : world.Service<Graphics>().trails()) {
        DrawTrail draw;
        draw.firstPoint = static_cast<uint32_t>(list.trailPoints.size());
        draw.color = trail->material().color();
        const float life = std::max(trail->time(), 1e-4f);
        for (const TrailPoint& p : trail->points()) {
            // 1 for a point just recorded, 0 for one about to expire.
            const float fresh =
                std::clamp(1.0f - static_cast<float>(now - p.time) / life, 0.0f, 1.0f);
            if (fresh <= 0.0f) continue;
            list.trailPoints.push_back(
                {p.position, glm::mix(trail->endWidth(), trail->startWidth(), fresh), fresh});
        }
        draw.pointCount = static_cast<uint32_t>(list.trailPoints.size()) - draw.firstPoint;
        if (draw.pointCount >= 2) list.trails.push_back(draw);
    }
}

void GatherWorldTexts(World& world, DrawList& list, float lineHeightPerPixel) {
    for (const WorldText* text : world.Service<Graphics>().texts()) {
        if (text->text().empty()) continue;
        DrawWorldText draw;
        draw.text = list.AddText(text->text());
        draw.model = text->transform().localToWorldMatrix();
        draw.pixelSize = kWorldTextPixels;
        draw.metresPerPixel = text->size() * lineHeightPerPixel;
        draw.color = text->color();
        list.worldTexts.push_back(draw);
    }
    // Blended without writing depth: a label drawn later shows over one drawn before, so
    // the nearer must come later, whatever order the labels were shown in.
    if (!list.hasCamera) return;
    const glm::mat4& view = list.camera.view;
    std::sort(list.worldTexts.begin(), list.worldTexts.end(),
              [&view](const DrawWorldText& a, const DrawWorldText& b) {
                  return (view * a.model[3]).z > (view * b.model[3]).z;
              });
}

void Alignment(TextAnchor anchor, DrawUiItem& item) {
    const int index = static_cast<int>(anchor);
    constexpr TextAlign kColumns[3] = {TextAlign::Start, TextAlign::Middle, TextAlign::End};
    constexpr TextAlign kRows[3] = {TextAlign::End, TextAlign::Middle,
                                    TextAlign::Start};  // upper row first
    item.horizontal = kColumns[index % 3];
    item.vertical = kRows[index / 3];
}

}  // namespace

void UiGatherer::Gather(World& world, DrawList& list) {
    world.Service<UiSystem>().CollectDrawList(items_);
    const Camera* camera = world.Service<Graphics>().cameras().empty()
                               ? nullptr
                               : world.Service<Graphics>().cameras().back();
    for (const UiDrawItem& source : items_) {
        DrawUiItem item;
        item.color = source.color;
        bool visible = true;
        const bool overlay = source.canvas->renderMode() == CanvasRenderMode::ScreenSpaceOverlay;
        for (int k = 0; k < 4; ++k) {
            if (overlay || camera == nullptr) {
                item.corners[k] = glm::vec2(source.corners[k]);
                continue;
            }
            // Canvases through a camera or in the world: projected with the scene's camera.
            const Camera* eye =
                source.canvas->worldCamera() != nullptr ? source.canvas->worldCamera() : camera;
            const glm::vec3 p = eye->WorldToScreenPoint(source.corners[k]);
            if (p.z <= 0.0f) visible = false;
            item.corners[k] = glm::vec2(p);
        }
        if (!visible) continue;
        if (source.graphic->kind() == GraphicKind::Image) {
            const auto* image = static_cast<const Image*>(source.graphic);
            item.kind = UiItemKind::Rect;
            item.picture = image->sprite() ? list.PictureIndex(image->sprite().name) : -1;
        } else {
            const auto* text = static_cast<const Text*>(source.graphic);
            if (text->text().empty()) continue;
            item.kind = UiItemKind::Text;
            item.text = list.AddText(text->text());
            // fontSize is in canvas units: scale by the element's pixels per unit.
            const RectTransform* rect = source.graphic->rectTransform();
            const float units = rect != nullptr ? rect->rect().size.x : 0.0f;
            const float pixels = glm::length(item.corners[3] - item.corners[0]);
            const float scale = units > 0.0f ? pixels / units : source.canvas->scaleFactor();
            item.pixelSize = text->fontSize() * scale;
            Alignment(text->alignment(), item);
        }
        list.ui.push_back(item);
    }
}

void GatherScene(World& world, glm::ivec2 screenSize, DrawList& list, UiGatherer& ui,
                 float lineHeightPerPixel) {
    list.screenSize = screenSize;
    GatherCamera(world, screenSize, list);
    GatherRenderers(world, list);
    GatherTrails(world, list);
    GatherWorldTexts(world, list, lineHeightPerPixel);
    ui.Gather(world, list);
}

}  // namespace ss

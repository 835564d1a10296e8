// Anchored layout nodes and canvases: where each UI rectangle sits.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ss {

namespace {

// Turns anchors, pivots and sizes into transform positions, and fits root canvases to the screen
// or a camera. A rectangle's place is held twice, as an anchored position and as the node's local
// position; Sync carries direct moves of the node into the first, and Write carries the first back
// to the node. Layout runs from the canvas downwards, because each rectangle is measured against
// its parent's. Screen-space root canvases set their own rectangle and transform, and the
// rectangle is then marked driven so that Sync and Write leave it alone.
constexpr std::array<EnumName, 3> kRenderModeNames{{
    {"ScreenSpaceOverlay", static_cast<int>(CanvasRenderMode::ScreenSpaceOverlay)},
    {"ScreenSpaceCamera", static_cast<int>(CanvasRenderMode::ScreenSpaceCamera)},
    {"WorldSpace", static_cast<int>(CanvasRenderMode::WorldSpace)},
}};

// Looks at the direct parent only: a plain node in between yields null, and the child then
// measures against a zero-sized parent.
RectTransform* ParentRect(const Transform& node) {
    Transform* parent = node.parent();
    return parent != nullptr ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

// Lays out every layout node below this one, active or not, so a node shown later is
// already in place.
void LayoutChildren(const Transform& node) {
    for (Transform* child : node.children()) {
        // A node must be placed before its descendants are visited. Nodes without a rectangle are
        // passed through, so rectangles below them are still reached.
        if (auto* rect = child->gameObject().GetComponent<RectTransform>()) rect->ApplyLayout();
        LayoutChildren(*child);
    }
}

bool SameVec(glm::vec3 a, glm::vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

std::span<const EnumName> EnumNamesOf(CanvasRenderMode) {
    return kRenderModeNames;
}

// ---- layout nodes ----------------------------------------------------------------------

glm::vec2 RectTransform::ParentSize() const {
    const RectTransform* parent = ParentRect(transform());
    // Nothing is cached: rect() asks its own parent in turn, up to the first node whose parent has
    // no rectangle.
    return parent != nullptr ? parent->rect().size : glm::vec2(0.0f);
}

glm::vec2 RectTransform::ParentMin() const {
    const RectTransform* parent = ParentRect(transform());
    return parent != nullptr ? parent->rect().min : glm::vec2(0.0f);
}

glm::vec2 RectTransform::AnchorReference() const {
    // For stretched anchors the pivot picks the point between them. In a 200 by 100 parent with a
    // centred pivot, whose minimum is (-100, -50), both anchors at (1, 0.5) give the reference
    // (100, 0).
    const glm::vec2 anchor = glm::mix(anchorMin_, anchorMax_, pivot_);
    return ParentMin() + anchor * ParentSize();
}

RectTransform::Rect RectTransform::rect() const {
    Rect r;
    // With equal anchors sizeDelta is the size itself; stretched from 0 to 1 in a parent 200 wide,
    // a delta of -20 gives 180.
    r.size = (anchorMax_ - anchorMin_) * ParentSize() + sizeDelta_;
    // Puts the pivot at the node's local origin: 180 wide with pivot 0.5 starts at -90.
    r.min = -pivot_ * r.size;
    return r;
}

void RectTransform::OnAttach() {
    // The node's present position counts as already applied, so Sync does not mistake it for a
    // later move and overwrite the anchored position.
    applied_ = glm::vec2(transform().localPosition());
}

void RectTransform::Awake() {
    UiSystem::ShapeChanged(*this);
    ApplyLayout();
}

void RectTransform::OnDestroy() {
    UiSystem::ShapeChanged(*this);
}

void RectTransform::Sync() const {
    if (driven_) return;
    const glm::vec3 local = transform().localPosition();
    // A difference from the last applied position means the transform was moved directly. If (10,
    // 0) was applied and the node is now at (30, 0) with its reference at (5, 0), the anchored
    // position becomes (25, 0).
    if (local.x != applied_.x || local.y != applied_.y) {
        anchoredPosition_ = glm::vec2(local) - AnchorReference();
        applied_ = glm::vec2(local);
    }
}

void RectTransform::Write() const {
    if (driven_) return;
    Transform& node = transform();
    const glm::vec3 local = node.localPosition();
    const glm::vec2 wanted = AnchorReference() + anchoredPosition_;
    // Depth is not part of the layout and is kept; an unchanged position is not written again.
    if (local.x != wanted.x || local.y != wanted.y) node.localPosition(glm::vec3(wanted, local.z));
    applied_ = wanted;
}

void RectTransform::ApplyLayout() {
    // Sync comes first, or Write would undo a direct move of the node.
    Sync();
    Write();
}

void RectTransform::Changed() {
    Write();
    LayoutChildren(transform());
}

void RectTransform::anchorMin(glm::vec2 value) {
    // Must run before the anchor changes, since a pending direct move has to be measured from the
    // old reference. The other setters that change the reference or size keep the same order.
    Sync();
    anchorMin_ = value;
    Changed();
}

void RectTransform::anchorMax(glm::vec2 value) {
    Sync();
    anchorMax_ = value;
    Changed();
}

void RectTransform::pivot(glm::vec2 value) {
    Sync();
    pivot_ = value;
    Changed();
}

glm::vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::anchoredPosition(glm::vec2 value) {
    // Needs no Sync, as the new value replaces any pending move, and no child layout, as the
    // rectangle's size and minimum stay the same.
    anchoredPosition_ = value;
    Write();
}

void RectTransform::sizeDelta(glm::vec2 value) {
    Sync();
    sizeDelta_ = value;
    Changed();
}

void RectTransform::GetWorldCorners(glm::vec3 (&corners)[4]) const {
    Sync();
    const Rect r = rect();
    const glm::vec2 lo = r.min;
    const glm::vec2 hi = r.max();
    const Transform& node = transform();
    // The corner order is the one ScreenCorners expects; the slider drag takes corners 0 and 3 as
    // the bottom edge.
    corners[0] = node.TransformPoint({lo.x, lo.y, 0.0f});
    corners[1] = node.TransformPoint({lo.x, hi.y, 0.0f});
    corners[2] = node.TransformPoint({hi.x, hi.y, 0.0f});
    corners[3] = node.TransformPoint({hi.x, lo.y, 0.0f});
}

Canvas* RectTransform::canvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

void RectTransform::VisitFields(FieldVisitor& v) {
    v("anchorMin", anchorMin_);
    v("anchorMax", anchorMax_);
    v("pivot", pivot_);
    v("anchoredPosition", anchoredPosition_);
    v("sizeDelta", sizeDelta_);
}

// ---- canvases --------------------------------------------------------------------------

bool Canvas::isRootCanvas() const {
    for (Transform* node = transform().parent(); node != nullptr; node = node->parent()) {
        if (node->gameObject().GetComponent<Canvas>() != nullptr) return false;
    }
    return true;
}

Canvas* Canvas::rootCanvas() const {
    auto* root = const_cast<Canvas*>(this);
    for (Transform* node = transform().parent(); node != nullptr; node = node->parent()) {
        if (auto* canvas = node->gameObject().GetComponent<Canvas>()) root = canvas;
    }
    return root;
}

CanvasRenderMode Canvas::renderMode() const {
    return rootCanvas()->renderMode_;
}

Canvas* Canvas::sortingCanvas() const {
    auto* found = const_cast<Canvas*>(this);
    // An overriding canvas sorts by itself; otherwise the nearest overriding ancestor decides, and
    // failing that the topmost canvas.
    if (overrideSorting_) return found;
    for (Transform* node = transform().parent(); node != nullptr; node = node->parent()) {
        auto* canvas = node->gameObject().GetComponent<Canvas>();
        if (canvas == nullptr) continue;
        if (canvas->overrideSorting_) return canvas;
        found = canvas;
    }
    return found;
}

int Canvas::sortingOrder() const {
    return sortingCanvas()->sortingOrder_;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    if (renderMode_ == CanvasRenderMode::WorldSpace) return 1.0f;
    const UiSystem& ui = world().Service<UiSystem>();
    // The canvas's own reference counts only when both sides are positive, and its match value is
    // then used along with it.
    const bool own = referenceResolution_.x > 0.0f && referenceResolution_.y > 0.0f;
    const glm::vec2 reference = own ? referenceResolution_ : ui.referenceResolution();
    const float match = std::clamp(own ? matchWidthOrHeight_ : ui.matchWidthOrHeight(), 0.0f, 1.0f);
    if (reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
    const glm::vec2 screen(world().Service<Graphics>().screenSize());
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    // Blends in logarithms, so doubling one side and halving the other cancel at match 0.5. A
    // screen twice the reference width and equal in height gives 2 at match 0, 1 at match 1 and
    // about 1.41 at 0.5.
    return std::exp2(glm::mix(logWidth, logHeight, match));
}

Camera* Canvas::eventCamera() const {
    switch (renderMode()) {
        case CanvasRenderMode::ScreenSpaceOverlay:
            return nullptr;
        case CanvasRenderMode::ScreenSpaceCamera:
            return rootCanvas()->worldCamera();
        case CanvasRenderMode::WorldSpace: {
            Camera* own = rootCanvas()->worldCamera();
            // Only world-space canvases fall back to the main camera; a camera-space one without a
            // camera returns null.
            return own != nullptr ? own : Camera::main(world());
        }
    }
    return nullptr;
}

void Canvas::ApplyLayout() {
    RectTransform* rect = GetComponent<RectTransform>();
    if (rect == nullptr) return;
    const bool drives = isRootCanvas() && renderMode_ != CanvasRenderMode::WorldSpace;
    // Set on every pass, so a canvas that becomes nested or world-space hands its rectangle back
    // to ordinary layout.
    rect->driven_ = drives;
    if (!drives) return;

    const glm::vec2 screen(world().Service<Graphics>().screenSize());
    const float scale = scaleFactor();
    // Written to the fields directly, because the setters would lay out the children before the
    // canvas is placed. Zero anchors leave sizeDelta as the whole size: a 1600 by 900 screen at
    // scale 2 gives 800 by 450.
    rect->anchorMin_ = rect->anchorMax_ = glm::vec2(0.0f);
    rect->pivot_ = glm::vec2(0.5f);
    rect->sizeDelta_ = screen / scale;

    glm::vec3 position(screen * 0.5f, 0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    float unit = scale;  // world units per canvas unit
    Camera* camera = worldCamera();
    // Without a camera the overlay placement set above stays in force.
    if (renderMode_ == CanvasRenderMode::ScreenSpaceCamera && camera != nullptr) {
        const Transform& eye = camera->transform();
        position = eye.position() + eye.forward() * planeDistance_;
        rotation = eye.rotation();
        const float viewHeight =
            2.0f * planeDistance_ * std::tan(glm::radians(camera->fieldOfView()) * 0.5f);
        // Makes the canvas fill the view's height at the plane distance: 90 degrees at distance 10
        // sees 20 units, so a canvas 1000 high gets 0.02 per unit.
        unit = viewHeight / rect->sizeDelta_.y;
    }

    Transform& node = transform();
    glm::vec3 parentScale(1.0f);
    if (Transform* parent = node.parent()) parentScale = parent->lossyScale();
    // A flattened parent cannot be divided out, so the transform keeps its old values, though the
    // size is already updated.
    if (parentScale.x == 0.0f || parentScale.y == 0.0f || parentScale.z == 0.0f) return;
    const glm::vec3 localScale = glm::vec3(unit) / parentScale;
    if (!SameVec(node.localScale(), localScale)) node.localScale(localScale);
    if (!SameVec(node.position(), position) || node.rotation() != rotation) {
        node.SetPositionAndRotation(position, rotation);
    }
}

void Canvas::Awake() {
    // ApplyLayout does nothing without a rectangle, so it has to exist first.
    if (GetComponent<RectTransform>() == nullptr) gameObject().AddComponent<RectTransform>();
    UiSystem::ShapeChanged(*this);
    ApplyLayout();
}

void Canvas::OnDestroy() {
    UiSystem::ShapeChanged(*this);
}

void Canvas::OnEnable() {
    world().Service<UiSystem>().Enlist(this);
    // The canvas goes before its children, whose positions derive from its size.
    ApplyLayout();
    LayoutChildren(transform());
}

void Canvas::OnDisable() {
    world().Service<UiSystem>().Delist(this);
}

void Canvas::VisitFields(FieldVisitor& v) {
    v("renderMode", renderMode_);
    v("sortingOrder", sortingOrder_);
    v("overrideSorting", overrideSorting_);
    v("worldCamera", worldCamera_);
    v("planeDistance", planeDistance_);
    v("referenceResolution", referenceResolution_);
    v("matchWidthOrHeight", matchWidthOrHeight_);
}

void UiSystem::LayoutCanvas(Canvas& canvas) {
    canvas.ApplyLayout();
    LayoutChildren(canvas.transform());
}

}  // namespace ss

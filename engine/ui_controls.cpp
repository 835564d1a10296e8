// Graphics and controls: images, labels, buttons and sliders.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ui_geometry.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ss {

namespace {

// Runs the drawable components and the pointer-driven controls of the UI. Graphics and selectables
// report to UiSystem when they wake or go, because the draw list keeps pointers to them. Slider
// changes by setter or drag go through Set, which constrains the value, moves the fill and handle,
// then notifies if asked. Buttons and sliders run their stored calls through UiSystem::Invoke
// first and raise the event object afterwards.
constexpr std::array<EnumName, 9> kTextAnchorNames{{
    {"UpperLeft", static_cast<int>(TextAnchor::UpperLeft)},
    {"UpperCenter", static_cast<int>(TextAnchor::UpperCenter)},
    {"UpperRight", static_cast<int>(TextAnchor::UpperRight)},
    {"MiddleLeft", static_cast<int>(TextAnchor::MiddleLeft)},
    {"MiddleCenter", static_cast<int>(TextAnchor::MiddleCenter)},
    {"MiddleRight", static_cast<int>(TextAnchor::MiddleRight)},
    {"LowerLeft", static_cast<int>(TextAnchor::LowerLeft)},
    {"LowerCenter", static_cast<int>(TextAnchor::LowerCenter)},
    {"LowerRight", static_cast<int>(TextAnchor::LowerRight)},
}};

}  // namespace

std::span<const EnumName> EnumNamesOf(TextAnchor) {
    return kTextAnchorNames;
}

// ---- graphics --------------------------------------------------------------------------

bool Sprite::Resolve(World& world, std::string_view name, Sprite& out) {
    // An empty name is accepted without asking the service; on an unknown name out is left
    // untouched.
    if (!name.empty() && !world.Service<UiSystem>().KnowsSprite(name)) return false;
    out.name.assign(name);
    return true;
}

void Graphic::Awake() {
    // The draw list skips a graphic without a rectangle, so one is added when absent.
    if (GetComponent<RectTransform>() == nullptr) gameObject().AddComponent<RectTransform>();
    UiSystem::ShapeChanged(*this);
}

void Graphic::OnDestroy() {
    UiSystem::ShapeChanged(*this);
}

void Graphic::VisitFields(FieldVisitor& v) {
    v("color", color_);
    v("raycastTarget", raycastTarget_);
}

void Image::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("sprite", sprite_);
}

void Text::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("text", text_);
    v("fontSize", fontSize_);
    v("alignment", alignment_);
}

// ---- selectables -----------------------------------------------------------------------

void Selectable::Awake() {
    UiSystem::ShapeChanged(*this);
}

void Selectable::OnDestroy() {
    UiSystem::ShapeChanged(*this);
}

Graphic* Selectable::targetGraphic() const {
    // The assigned target wins; otherwise a graphic on the same object serves, and the result can
    // be null.
    if (Graphic* own = targetGraphic_.Get()) return own;
    return GetComponent<Graphic>();
}

glm::vec4 Selectable::tint() const {
    // Disabled outranks pressed. The draw list multiplies the target graphic's own colour by this.
    if (!interactable_) return disabledColor_;
    return pressed_ ? pressedColor_ : normalColor_;
}

void Selectable::VisitFields(FieldVisitor& v) {
    v("interactable", interactable_);
    v("targetGraphic", targetGraphic_);
    v("normalColor", normalColor_);
    v("pressedColor", pressedColor_);
    v("disabledColor", disabledColor_);
}

// ---- buttons ---------------------------------------------------------------------------

void Button::Click() {
    if (!interactable() || !isActiveAndEnabled()) return;
    UiSystem& ui = world().Service<UiSystem>();
    // Index loop: a handler may add bindings.
    for (size_t i = 0; i < onClickCalls_.size(); ++i)
        ui.Invoke(onClickCalls_[i], 0.0f, gameObject());
    onClick.Raise();
}

void Button::PointerUp(bool overThis) {
    if (overThis) Click();
}

void Button::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    // The stored field named onClick is the list of bound calls, not the event object of that
    // name.
    v("onClick", onClickCalls_);
}

// ---- sliders ---------------------------------------------------------------------------

float Slider::Constrain(float v) const {
    // The limits may be given in reverse, and std::clamp needs its low bound first.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    v = Constrain(v);
    // Compares the constrained value, so pushing against a limit notifies nobody, and a handler
    // that sets the same value again ends here instead of recursing.
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (!notify) return;
    UiSystem& ui = world().Service<UiSystem>();
    // value_ is read afresh on each pass, so if a handler sets the slider, later calls get the
    // newer value.
    for (size_t i = 0; i < onValueChangedCalls_.size(); ++i) {
        ui.Invoke(onValueChangedCalls_[i], value_, gameObject());
    }
    onValueChanged.Raise(value_);
}

void Slider::value(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::minValue(float v) {
    minValue_ = v;
    Set(value_, true);
    // Set returns early when the value still fits, yet its fraction moves: with 5 in 0 to 10,
    // raising the minimum to 4 takes it from 0.5 to about 0.17.
    UpdateVisuals();
}

void Slider::maxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::wholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    // The range keeps its sign so that reversed limits work: from 10 to 0, a value of 2.5 gives
    // -7.5 / -10 = 0.75.
    const float range = maxValue_ - minValue_;
    if (std::fabs(range) < 1e-12f) return 0.0f;
    return std::clamp((value_ - minValue_) / range, 0.0f, 1.0f);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect_.Get()) {
        fill->anchorMin({0.0f, fill->anchorMin().y});
        fill->anchorMax({t, fill->anchorMax().y});
    }
    if (RectTransform* handle = handleRect_.Get()) {
        handle->anchorMin({t, handle->anchorMin().y});
        handle->anchorMax({t, handle->anchorMax().y});
    }
}

void Slider::fillRect(RectTransform* rect) {
    fillRect_.Reset(rect);
    UpdateVisuals();
}

void Slider::handleRect(RectTransform* rect) {
    handleRect_.Reset(rect);
    UpdateVisuals();
}

void Slider::DragTo(glm::vec2 screenPoint) {
    RectTransform* rect = GetComponent<RectTransform>();
    Canvas* canvas = rect != nullptr ? rect->canvas() : nullptr;
    if (canvas == nullptr) return;
    glm::vec3 world[4];
    rect->GetWorldCorners(world);
    glm::vec2 screen[4];
    if (!ScreenCorners(world, *canvas->rootCanvas(), screen)) return;
    // Along the bottom edge, left to right.
    const glm::vec2 axis = screen[3] - screen[0];
    const float length2 = glm::dot(axis, axis);
    if (length2 <= 0.0f) return;
    // Projects the pointer onto the edge, so a rotated slider drags along its own direction. With
    // the edge from (100, 50) to (300, 50), a pointer at (150, 80) gives 10000 / 40000 = 0.25.
    const float t = std::clamp(glm::dot(screenPoint - screen[0], axis) / length2, 0.0f, 1.0f);
    value(glm::mix(minValue_, maxValue_, t));
}

void Slider::Awake() {
    Selectable::Awake();
    // A designer value outside the range is brought into it quietly, as the setter would.
    value_ = Constrain(value_);
    UpdateVisuals();
}

void Slider::PointerDown(glm::vec2 screenPoint) {
    DragTo(screenPoint);
}
void Slider::PointerHeld(glm::vec2 screenPoint) {
    DragTo(screenPoint);
}

void Slider::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("minValue", minValue_);
    v("maxValue", maxValue_);
    v("wholeNumbers", wholeNumbers_);
    v("value", value_);
    v("fillRect", fillRect_);
    v("handleRect", handleRect_);
    v("onValueChanged", onValueChangedCalls_);
}

}  // namespace ss

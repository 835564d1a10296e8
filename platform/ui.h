// The UI toolkit: canvases, anchored layout nodes, labels, images, buttons and sliders,
// the hit test and the pointer events.
//
// Layout. A UI element's object carries a RectTransform: a rectangle placed by anchors in
// its parent's rectangle (0..1 each way), a pivot in its own rectangle (0..1), the pivot's
// offset from the anchors (anchoredPosition) and the size beyond the anchors' span
// (sizeDelta). The RectTransform writes its node's local position, so world positions
// read as usual. A root canvas drives its own rectangle:
//   render mode 0, over the screen: the canvas covers the screen and world positions are
//     screen pixels from the bottom-left, y up, z 0;
//   render mode 1, through a camera: the same rectangle, placed planeDistance metres in
//     front of worldCamera, facing it and scaled to fill its view (over the screen when
//     no camera is set);
//   render mode 2, in the world: placed and sized by the designer.
// Canvas units become pixels by scaleFactor(): 1 without a reference resolution, else
// the screen's ratio to it, matched between width (0) and height (1) on a log scale.
// The UI service lays out every canvas at the start of each frame; a setter lays out its
// own node at once, so a position set and read in one step agree.
//
// Drawing and hits. Graphics (Image, Text) are drawn per sorting canvas in hierarchy
// order, a later sibling over an earlier one. A sorting canvas is a root canvas or a
// nested one that overrides sorting; a nested canvas without the flag draws as part of
// the sorting canvas above it. Sorting canvases through a camera or in the world go with
// the 3D scene, then the over-the-screen ones on top, each group in ascending sorting
// order, equal orders in hierarchy order (the later one in front), so which of two
// screens is in front does not depend on which was shown last. CollectDrawList gives
// exactly this, back to front; the hit test is the reverse, keeping the graphics that
// catch the pointer (raycastTarget) and contain the point.
//
// Pointer events (the UI service, each frame, before any component's update): a press
// goes to the front-most element under the pointer; the nearest Button or Slider at or
// above it takes it. A Button clicks when the pointer goes up over the same button and
// that button is interactable and enabled; a Slider follows the held pointer.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/event.h"
#include "platform/fields.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace ss {

class World;
class Canvas;
class Selectable;
class UiDrawShape;

enum class CanvasRenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
// "ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"
std::span<const EnumName> EnumNamesOf(CanvasRenderMode);

// ---- layout ----------------------------------------------------------------------------

class RectTransform final : public Component {
public:
    struct Rect {
        glm::vec2 min{0.0f};  // bottom-left corner, relative to the pivot
        glm::vec2 size{0.0f};
        glm::vec2 max() const { return min + size; }
        glm::vec2 center() const { return min + size * 0.5f; }
    };

    glm::vec2 anchorMin() const { return anchorMin_; }
    void anchorMin(glm::vec2 value);
    glm::vec2 anchorMax() const { return anchorMax_; }
    void anchorMax(glm::vec2 value);
    glm::vec2 pivot() const { return pivot_; }
    void pivot(glm::vec2 value);
    // The pivot's offset from the anchors' reference point, in the parent's units. Code
    // that moves the node directly (a world-position tween) moves this along with it.
    glm::vec2 anchoredPosition() const;
    void anchoredPosition(glm::vec2 value);
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void sizeDelta(glm::vec2 value);

    // In the node's own units, relative to its pivot.
    Rect rect() const;
    glm::vec2 size() const { return rect().size; }
    // World corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(glm::vec3 (&corners)[4]) const;
    // The nearest canvas on this object or above it; null outside any canvas.
    Canvas* canvas() const;

    // Writes the node's local position from the anchors and the parent's rectangle now.
    void ApplyLayout();

    void VisitFields(FieldVisitor& v) override;

protected:
    // The node's placement when the component joins it is the baseline: a move made
    // before the first layout (a clone placed, then activated) becomes the anchored
    // position; an unmoved node takes the designer's anchored position.
    void OnAttach() override;
    void Awake() override;
    void OnDestroy() override;

private:
    friend class Canvas;
    glm::vec2 ParentSize() const;
    glm::vec2 ParentMin() const;
    glm::vec2 AnchorReference() const;
    void Sync() const;   // takes in a move made on the node since the last layout
    void Write() const;  // the node's local x, y from the anchors and anchoredPosition
    void Changed();      // after the rectangle changed: this node and everything below

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    mutable glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f};

    mutable glm::vec2 applied_{0.0f};  // the local x, y last written (or found at attach)
    bool driven_ = false;              // a root canvas places this node itself
};

// ---- canvases --------------------------------------------------------------------------

class Canvas final : public Component {
public:
    // A nested canvas reports its root canvas's mode.
    CanvasRenderMode renderMode() const;
    void renderMode(CanvasRenderMode mode) { renderMode_ = mode; }
    // The order of the canvas this one sorts with (sortingCanvas()).
    int sortingOrder() const;
    void sortingOrder(int value) { sortingOrder_ = value; }
    // A nested canvas with the flag sorts by its own order, among all sorting canvases of
    // its root's group; without it, its own order is not used.
    bool overrideSorting() const { return overrideSorting_; }
    void overrideSorting(bool value) { overrideSorting_ = value; }
    Camera* worldCamera() const { return worldCamera_.Get(); }
    void worldCamera(Camera* camera) { worldCamera_.Reset(camera); }
    float planeDistance() const { return planeDistance_; }
    void planeDistance(float metres) { planeDistance_ = metres; }
    // (0, 0): the scene's reference resolution and match (UiSystem).
    glm::vec2 referenceResolution() const { return referenceResolution_; }
    void referenceResolution(glm::vec2 value) { referenceResolution_ = value; }
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void matchWidthOrHeight(float value) { matchWidthOrHeight_ = value; }

    float scaleFactor() const;  // pixels per canvas unit on the screen
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;  // itself when it is one
    // Itself when it is a root or overrides sorting, else the nearest such canvas above.
    Canvas* sortingCanvas() const;
    // The camera that sees this canvas for hits: null over the screen; worldCamera, or the
    // main camera in the world mode when none is set.
    Camera* eventCamera() const;

    // Places and sizes a root canvas's rectangle for the current screen.
    void ApplyLayout();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    CanvasRenderMode renderMode_ = CanvasRenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100.0f;
    glm::vec2 referenceResolution_{0.0f};
    float matchWidthOrHeight_ = 0.0f;
};

// ---- graphics --------------------------------------------------------------------------

// A picture asset, by name; the front end loads it. "" is no picture.
struct Sprite {
    std::string name;

    explicit operator bool() const { return !name.empty(); }
    bool operator==(const Sprite&) const = default;

    static const char* AssetKind() { return "sprite"; }
    std::string assetName() const { return name; }
    // Any name is taken unless the scene listed its pictures (UiSystem::AddSprite).
    static bool Resolve(World& world, std::string_view name, Sprite& out);
};

enum class GraphicKind { Image, Text };

// Something drawn in a RectTransform's rectangle, in a colour with straight alpha.
class Graphic : public Component {
public:
    virtual GraphicKind kind() const = 0;

    glm::vec4 color() const { return color_; }
    void color(glm::vec4 value) { color_ = value; }
    // Whether the hit test sees it (and so whether it blocks what lies behind).
    bool raycastTarget() const { return raycastTarget_; }
    void raycastTarget(bool value) { raycastTarget_ = value; }
    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }

    void VisitFields(FieldVisitor& v) override;

protected:
    // A graphic needs a rectangle: one is added when its object has none.
    void Awake() override;
    void OnDestroy() override;

private:
    glm::vec4 color_{1.0f};
    bool raycastTarget_ = true;
};

class Image final : public Graphic {
public:
    GraphicKind kind() const override { return GraphicKind::Image; }
    const Sprite& sprite() const { return sprite_; }
    void sprite(Sprite value) { sprite_ = std::move(value); }

    void VisitFields(FieldVisitor& v) override;

private:
    Sprite sprite_;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
std::span<const EnumName> EnumNamesOf(TextAnchor);  // "UpperLeft", ...

// A UI label: one or more lines in the rectangle, fontSize canvas units tall (times the
// node's lossyScale().y in world units, which are pixels over the screen).
class Text final : public Graphic {
public:
    GraphicKind kind() const override { return GraphicKind::Text; }
    const std::string& text() const { return text_; }
    void text(std::string_view value) { text_.assign(value); }  // reuses the buffer
    float fontSize() const { return fontSize_; }
    void fontSize(float value) { fontSize_ = value; }
    TextAnchor alignment() const { return alignment_; }
    void alignment(TextAnchor value) { alignment_ = value; }

    void VisitFields(FieldVisitor& v) override;

private:
    std::string text_;
    float fontSize_ = 40.0f;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
};

// ---- controls --------------------------------------------------------------------------

// A binding a designer makes in the scene: call the named action ("UIManager.NextLevel")
// on the target object's component (see UiSystem::RegisterAction).
struct UiCall {
    Ref<GameObject> target;
    std::string action;

    void VisitFields(FieldVisitor& v) {
        v("target", target);
        v("action", action);
    }
};

// What a button and a slider share: the interactable state and the tint it gives its
// graphic (the draw list multiplies the colour of a target graphic on the control's own
// object by tint(); a target elsewhere keeps its colour).
class Selectable : public Component {
public:
    bool interactable() const { return interactable_; }
    void interactable(bool value) { interactable_ = value; }
    // The graphic this control tints: set by the designer, else the one on its object.
    Graphic* targetGraphic() const;
    glm::vec4 tint() const;

    void VisitFields(FieldVisitor& v) override;

protected:
    friend class UiSystem;
    void Awake() override;
    void OnDestroy() override;
    virtual void PointerDown(glm::vec2 /*screenPoint*/) {}
    virtual void PointerHeld(glm::vec2 /*screenPoint*/) {}
    virtual void PointerUp(bool /*overThis*/) {}
    bool pressed_ = false;

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    glm::vec4 normalColor_{1.0f};
    glm::vec4 pressedColor_{0.784f, 0.784f, 0.784f, 1.0f};
    glm::vec4 disabledColor_{0.784f, 0.784f, 0.784f, 0.502f};
};

class Button final : public Selectable {
public:
    // Raised on a click, after the scene's bindings (onClickCalls) have run.
    Event<> onClick;
    std::vector<UiCall>& onClickCalls() { return onClickCalls_; }

    // Clicks as the pointer would: nothing when not interactable or not enabled.
    void Click();

    void VisitFields(FieldVisitor& v) override;

protected:
    void PointerUp(bool overThis) override;

private:
    std::vector<UiCall> onClickCalls_;
};

// A value between minValue and maxValue, dragged left to right across its rectangle.
// It sizes fillRect (anchors 0..value) and places handleRect (anchors at the value).
class Slider final : public Selectable {
public:
    // Raised with the new value whenever it changes, after the scene's bindings ran.
    Event<float> onValueChanged;
    std::vector<UiCall>& onValueChangedCalls() { return onValueChangedCalls_; }

    float value() const { return value_; }
    void value(float v);  // clamped (and rounded with wholeNumbers)
    void SetValueWithoutNotify(float v);
    float minValue() const { return minValue_; }
    void minValue(float v);
    float maxValue() const { return maxValue_; }
    void maxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void wholeNumbers(bool v);
    float normalizedValue() const;  // 0..1 across the range; 0 for an empty range
    RectTransform* fillRect() const { return fillRect_.Get(); }
    void fillRect(RectTransform* rect);
    RectTransform* handleRect() const { return handleRect_.Get(); }
    void handleRect(RectTransform* rect);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void PointerDown(glm::vec2 screenPoint) override;
    void PointerHeld(glm::vec2 screenPoint) override;

private:
    float Constrain(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void DragTo(glm::vec2 screenPoint);

    float value_ = 0.0f;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    std::vector<UiCall> onValueChangedCalls_;
};

// ---- the UI service --------------------------------------------------------------------

// One element under a screen point.
struct UiHit {
    Graphic* graphic;
    GameObject* gameObject;
    Canvas* canvas;    // the sorting canvas it is drawn with
    int sortingOrder;  // that canvas's
};

// One graphic to draw: its world corners (screen pixels on an over-the-screen canvas)
// bottom-left, top-left, top-right, bottom-right, and its colour with any control tint.
struct UiDrawItem {
    const Graphic* graphic;
    const Canvas* canvas;   // root canvas: its render mode and camera say how to project
    const Canvas* sorting;  // the sorting canvas it is drawn with
    glm::vec3 corners[4];
    glm::vec4 color;
};

class UiSystem {
public:
    // An action a binding can name; false when the target lacks the component.
    using Action = std::function<bool(GameObject& target, float value)>;

    explicit UiSystem(World& world);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The scene's reference resolution for canvases that set none; (0, 0) keeps one
    // canvas unit one pixel.
    glm::vec2 referenceResolution() const { return referenceResolution_; }
    void referenceResolution(glm::vec2 value) { referenceResolution_ = value; }
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void matchWidthOrHeight(float value) { matchWidthOrHeight_ = value; }

    // Every element under the point, front-most first, each with its canvas's sorting
    // order. Fills out (cleared first); allocates nothing once out has grown.
    void RaycastAll(glm::vec2 screenPoint, std::vector<UiHit>& out);
    // Every visible graphic, back to front (see the top of this file).
    void CollectDrawList(std::vector<UiDrawItem>& out);
    // Enabled canvases on active objects, root and nested, in the order they were enabled.
    std::span<Canvas* const> canvases() const { return canvases_; }

    // Lays out every canvas now (done at the start of each frame).
    void Layout();

    // Names an action for the scene's bindings: "UIManager.NextLevel" calls that method
    // on the target's UIManager; a float method takes a slider's value.
    template <class T>
    void RegisterAction(std::string name, void (T::*method)()) {
        AddAction(std::move(name), [method](GameObject& target, float) {
            T* component = target.GetComponent<T>();
            if (component != nullptr) (component->*method)();
            return component != nullptr;
        });
    }
    template <class T>
    void RegisterAction(std::string name, void (T::*method)(float)) {
        AddAction(std::move(name), [method](GameObject& target, float value) {
            T* component = target.GetComponent<T>();
            if (component != nullptr) (component->*method)(value);
            return component != nullptr;
        });
    }
    void AddAction(std::string name, Action action);
    bool HasAction(std::string_view name) const;
    // Runs a binding; a missing target, action or component is logged with the source.
    void Invoke(const UiCall& call, float value, const GameObject& source);

    // Pictures the scene knows; once any is listed, a sprite field naming another is bad.
    void AddSprite(std::string name) { sprites_.insert(std::move(name)); }
    bool KnowsSprite(std::string_view name) const;

private:
    friend class Canvas;
    friend class Graphic;
    friend class Selectable;
    friend class RectTransform;
    void Enlist(Canvas* canvas);
    void Delist(Canvas* canvas);
    // A UI component woke or is going: the draw list's shape is taken anew.
    void ShapeChanged();
    static void ShapeChanged(const Component& component);  // when the world still has a UI
    void SortingCanvasesInDrawOrder();
    void AppendPath(const Transform& node);
    void CollectGraphics(std::vector<UiDrawItem>& out);  // the draw list without a layout
    bool CollectShaped(std::vector<UiDrawItem>& out);
    void LayoutCanvas(Canvas& canvas);
    void HandlePointer();
    Selectable* ControlAt(glm::vec2 screenPoint);

    World& world_;
    glm::vec2 referenceResolution_{0.0f};
    float matchWidthOrHeight_ = 0.0f;
    std::vector<Canvas*> canvases_;
    // Scratch: the sorting canvases, back to front, each with its place in the hierarchy
    // (sibling indices from the scene root down, in paths_).
    struct SortingEntry {
        Canvas* canvas;
        const Canvas* root;
        bool overTheScreen;
        int order;
        uint32_t pathBegin;
        uint32_t pathEnd;
    };
    std::vector<SortingEntry> ordered_;
    std::vector<uint32_t> paths_;
    std::unique_ptr<UiDrawShape> shape_;
    std::vector<UiDrawItem> scratchDraw_;  // scratch for the hit test
    std::vector<UiHit> scratchHits_;
    Ref<Selectable> pressed_;
    std::map<std::string, Action, std::less<>> actions_;
    std::set<std::string, std::less<>> sprites_;
};

}  // namespace ss

// The UI service: layout each frame, the draw list, the hit test and pointer events.
#include <algorithm>
#include <cmath>

#include "engine/frame_driver.h"
#include "engine/ui_draw_shape.h"
#include "engine/ui_geometry.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ss {

namespace {

bool OverTheScreen(const Canvas& root) {
    return root.renderMode() == CanvasRenderMode::ScreenSpaceOverlay ||
           (root.renderMode() == CanvasRenderMode::ScreenSpaceCamera &&
            root.worldCamera() == nullptr);
}

float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Whether every canvas at or above a sorting canvas is enabled (a disabled canvas hides
// its part, nested sorting canvases included).
bool Shown(const Canvas& sorting) {
    for (const Transform* node = &sorting.transform(); node != nullptr; node = node->parent()) {
        const Canvas* canvas = node->gameObject().GetComponent<Canvas>();
        if (canvas != nullptr && !canvas->enabled()) return false;
    }
    return true;
}

}  // namespace

bool ScreenCorners(const glm::vec3 (&world)[4], const Canvas& root, glm::vec2 (&screen)[4]) {
    if (OverTheScreen(root)) {
        for (int i = 0; i < 4; ++i) screen[i] = glm::vec2(world[i]);
        return true;
    }
    const Camera* camera = root.eventCamera();
    if (camera == nullptr) return false;
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 p = camera->WorldToScreenPoint(world[i]);
        if (p.z <= 0.0f) return false;
        screen[i] = glm::vec2(p);
    }
    return true;
}

bool QuadContains(const glm::vec2 (&quad)[4], glm::vec2 point) {
    // Convex quad: the point lies on the same side of all four edges.
    const float area = Cross(quad[2] - quad[0], quad[3] - quad[1]);
    if (std::fabs(area) <= 1e-12f) return false;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 edge = quad[(i + 1) % 4] - quad[i];
        const float side = Cross(edge, point - quad[i]);
        if (side * area < 0.0f) return false;  // on the other side from the quad's turn
    }
    return true;
}

// ---- the service -----------------------------------------------------------------------

UiSystem::UiSystem(World& world) : world_(world), shape_(std::make_unique<UiDrawShape>()) {
    canvases_.reserve(32);
    ordered_.reserve(32);
    paths_.reserve(256);
    scratchDraw_.reserve(512);
    scratchHits_.reserve(64);
    FrameDriver::AddStageHook(
        world, FrameStage::Input,
        [this] {
            Layout();
            HandlePointer();
        },
        this);
    // Laid out again once the frame's changes are in, so the next frame's game finds the
    // same placements whether or not a screen drew this one (drawing lays out too): a game
    // played in the window and its replay without a screen stay the same game.
    FrameDriver::AddStageHook(
        world, FrameStage::EndOfFrame, [this] { Layout(); }, this);
}

UiSystem::~UiSystem() = default;

void UiSystem::Enlist(Canvas* canvas) {
    canvases_.push_back(canvas);
    ShapeChanged();
}

void UiSystem::Delist(Canvas* canvas) {
    std::erase(canvases_, canvas);
    ShapeChanged();
}

void UiSystem::ShapeChanged() {
    shape_->MarkStale();
}

void UiSystem::ShapeChanged(const Component& component) {
    if (UiSystem* ui = component.world().TryService<UiSystem>()) ui->ShapeChanged();
}

void UiSystem::Layout() {
    for (size_t i = 0; i < canvases_.size(); ++i) {
        if (canvases_[i]->isRootCanvas()) LayoutCanvas(*canvases_[i]);
    }
}

void UiSystem::AppendPath(const Transform& node) {
    if (const Transform* parent = node.parent()) AppendPath(*parent);
    paths_.push_back(static_cast<uint32_t>(node.GetSiblingIndex()));
}

void UiSystem::SortingCanvasesInDrawOrder() {
    ordered_.clear();
    paths_.clear();
    for (Canvas* canvas : canvases_) {
        if (canvas->sortingCanvas() != canvas || !Shown(*canvas)) continue;
        const auto begin = static_cast<uint32_t>(paths_.size());
        AppendPath(canvas->transform());
        const Canvas* root = canvas->rootCanvas();
        ordered_.push_back(SortingEntry{canvas, root, OverTheScreen(*root), canvas->sortingOrder(),
                                        begin, static_cast<uint32_t>(paths_.size())});
    }
    // The 3D group, then the over-the-screen group, each by ascending sorting order, then
    // in hierarchy order: a canvas comes before those below it and after earlier siblings.
    auto before = [this](const SortingEntry& a, const SortingEntry& b) {
        if (a.overTheScreen != b.overTheScreen) return !a.overTheScreen;
        if (a.order != b.order) return a.order < b.order;
        return std::lexicographical_compare(
            paths_.begin() + a.pathBegin, paths_.begin() + a.pathEnd, paths_.begin() + b.pathBegin,
            paths_.begin() + b.pathEnd);
    };
    std::sort(ordered_.begin(), ordered_.end(), before);
}

void UiSystem::CollectDrawList(std::vector<UiDrawItem>& out) {
    Layout();
    CollectGraphics(out);
}

void UiSystem::CollectGraphics(std::vector<UiDrawItem>& out) {
    out.clear();
    SortingCanvasesInDrawOrder();
    if (!shape_->stale() && CollectShaped(out)) return;
    shape_->Clear();
    for (const SortingEntry& entry : ordered_) shape_->Add(*entry.canvas);
    out.clear();
    CollectShaped(out);  // the shape just taken matches
}

bool UiSystem::CollectShaped(std::vector<UiDrawItem>& out) {
    for (const SortingEntry& entry : ordered_) {
        if (!shape_->Collect(*entry.canvas, *entry.root, out)) return false;
    }
    return true;
}

void UiSystem::RaycastAll(glm::vec2 screenPoint, std::vector<UiHit>& out) {
    out.clear();
    // The frame's layout already ran, and setters and moves since are taken in per node.
    CollectGraphics(scratchDraw_);
    for (auto it = scratchDraw_.rbegin(); it != scratchDraw_.rend(); ++it) {
        if (!it->graphic->raycastTarget()) continue;
        glm::vec2 screen[4];
        if (!ScreenCorners(it->corners, *it->canvas, screen) || !QuadContains(screen, screenPoint))
            continue;
        auto* graphic = const_cast<Graphic*>(it->graphic);
        auto* sorting = const_cast<Canvas*>(it->sorting);
        out.push_back(UiHit{graphic, &graphic->gameObject(), sorting, sorting->sortingOrder()});
    }
}

// ---- pointer events --------------------------------------------------------------------

Selectable* UiSystem::ControlAt(glm::vec2 screenPoint) {
    RaycastAll(screenPoint, scratchHits_);
    if (scratchHits_.empty()) return nullptr;
    // The nearest enabled control at or above the front-most element takes the pointer.
    for (Transform* node = &scratchHits_.front().gameObject->transform(); node != nullptr;
         node = node->parent()) {
        for (const auto& component : node->gameObject().components()) {
            auto* control = dynamic_cast<Selectable*>(component.get());
            if (control != nullptr && control->isActiveAndEnabled()) return control;
        }
    }
    return nullptr;
}

void UiSystem::HandlePointer() {
    const Input& input = world_.input();
    const glm::vec2 point = input.pointerPosition();
    if (input.GetPointerDown()) {
        if (Selectable* old = pressed_.Get()) old->pressed_ = false;
        Selectable* control = ControlAt(point);
        pressed_.Reset(control);
        if (control != nullptr) {
            control->pressed_ = true;
            if (control->interactable()) control->PointerDown(point);
        }
    } else if (input.GetPointer()) {
        Selectable* control = pressed_.Get();
        if (control != nullptr && control->interactable() && control->isActiveAndEnabled()) {
            control->PointerHeld(point);
        }
    }
    if (input.GetPointerUp()) {
        Selectable* control = pressed_.Get();
        pressed_.Reset();
        if (control != nullptr) {
            control->pressed_ = false;
            control->PointerUp(ControlAt(point) == control);
        }
    }
}

// ---- bindings --------------------------------------------------------------------------

void UiSystem::AddAction(std::string name, Action action) {
    actions_.insert_or_assign(std::move(name), std::move(action));
}

bool UiSystem::HasAction(std::string_view name) const {
    return actions_.find(name) != actions_.end();
}

void UiSystem::Invoke(const UiCall& call, float value, const GameObject& source) {
    const Log& log = world_.log();
    GameObject* target = call.target.Get();
    if (target == nullptr) {
        log.Error("UI binding on \"" + source.name() + "\": the target of \"" + call.action +
                  "\" is missing");
        return;
    }
    auto it = actions_.find(call.action);
    if (it == actions_.end()) {
        log.Error("UI binding on \"" + source.name() + "\": no action named \"" + call.action +
                  "\"");
        return;
    }
    if (!it->second(*target, value)) {
        log.Error("UI binding on \"" + source.name() + "\": \"" + target->name() +
                  "\" has no component for \"" + call.action + "\"");
    }
}

bool UiSystem::KnowsSprite(std::string_view name) const {
    return sprites_.empty() || sprites_.find(name) != sprites_.end();
}

}  // namespace ss

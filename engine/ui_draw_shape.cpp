// Taking the draw list's shape, and walking the live hierarchy along it.
#include "engine/ui_draw_shape.h"

namespace ss {

namespace {

// A disabled canvas hides its part; a nested one that sorts by itself draws it on its own.
bool Stops(const Canvas* canvas, const Canvas& sorting) {
    return canvas != nullptr &&
           (!canvas->enabled() || (canvas != &sorting && canvas->overrideSorting()));
}

}  // namespace

void UiDrawShape::Clear() {
    nodes_.clear();
    drawn_.clear();
    parts_.clear();
    stale_ = false;
}

void UiDrawShape::Add(const Canvas& sorting) {
    const auto begin = static_cast<uint32_t>(nodes_.size());
    TakeNode(sorting.transform(), sorting);
    parts_.push_back(Part{&sorting, begin, static_cast<uint32_t>(nodes_.size())});
}

void UiDrawShape::TakeNode(const Transform& node, const Canvas& sorting) {
    const auto index = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back(Node{&node, nullptr, nullptr, index + 1, 0, 0, false, false});
    const GameObject& object = node.gameObject();
    // Only an active object's components are all awake, and so certain to report going.
    if (!object.activeInHierarchy()) {
        nodes_[index].asleep = true;
        return;
    }
    const Canvas* canvas = object.GetComponent<Canvas>();
    nodes_[index].canvas = canvas;
    if (Stops(canvas, sorting)) {
        nodes_[index].stops = true;
        return;
    }
    nodes_[index].control = object.GetComponent<Selectable>();
    nodes_[index].firstGraphic = static_cast<uint32_t>(drawn_.size());
    for (const auto& component : object.components()) {
        if (const auto* graphic = dynamic_cast<const Graphic*>(component.get())) {
            drawn_.push_back(Drawn{graphic, graphic->rectTransform()});
        }
    }
    nodes_[index].graphicCount = static_cast<uint32_t>(drawn_.size()) - nodes_[index].firstGraphic;
    for (const Transform* child : node.children()) TakeNode(*child, sorting);
    nodes_[index].end = static_cast<uint32_t>(nodes_.size());
}

bool UiDrawShape::Collect(const Canvas& sorting, const Canvas& root,
                          std::vector<UiDrawItem>& out) const {
    for (const Part& part : parts_) {
        if (part.sorting != &sorting) continue;
        uint32_t at = part.begin;
        return Walk(sorting.transform(), sorting, root, at, out) && at == part.end;
    }
    return false;
}

bool UiDrawShape::Walk(const Transform& node, const Canvas& sorting, const Canvas& root,
                       uint32_t& at, std::vector<UiDrawItem>& out) const {
    if (at >= nodes_.size() || nodes_[at].node != &node) return false;
    const Node& taken = nodes_[at];
    if (!node.gameObject().activeInHierarchy()) {
        at = taken.end;
        return true;
    }
    if (taken.asleep || Stops(taken.canvas, sorting) != taken.stops) return false;
    if (taken.stops) {
        at = taken.end;
        return true;
    }
    for (uint32_t i = taken.firstGraphic; i < taken.firstGraphic + taken.graphicCount; ++i) {
        const Drawn& d = drawn_[i];
        if (d.rect == nullptr || !d.graphic->isActiveAndEnabled()) continue;
        UiDrawItem item{d.graphic, &root, &sorting, {}, d.graphic->color()};
        d.rect->GetWorldCorners(item.corners);
        if (taken.control != nullptr && taken.control->targetGraphic() == d.graphic) {
            item.color *= taken.control->tint();
        }
        out.push_back(item);
    }
    ++at;
    // A child gone shows as a mismatch at the next node, or at the end of the part.
    for (const Transform* child : node.children()) {
        if (!Walk(*child, sorting, root, at, out)) return false;
    }
    return true;
}

}  // namespace ss

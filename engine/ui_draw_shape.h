// The UI draw list's shape, kept between frames so that a frame finds its graphics
// without asking any object for its components.
//
// For each sorting canvas the shape holds its part of the hierarchy in draw order, and for
// each node there the graphics, the control and the canvas found on it. A frame walks the
// live hierarchy along the shape: a hidden node skips its part, a node shown since the
// shape was taken, or any node that moved, came or went, makes the walk fail, and the
// UI service takes the shape anew. A UI component that wakes or goes marks the shape
// stale (UiSystem::ShapeChanged), so every component pointer the shape holds is alive.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui.h"

namespace ss {

class UiDrawShape {
public:
    bool stale() const { return stale_; }
    void MarkStale() { stale_ = true; }

    // Takes the shape anew from the live hierarchy: Clear, then Add each sorting canvas.
    void Clear();
    void Add(const Canvas& sorting);
    // Appends the sorting canvas's visible graphics, back to front. False when the live
    // hierarchy no longer has the shape taken (out then holds a partial list).
    bool Collect(const Canvas& sorting, const Canvas& root, std::vector<UiDrawItem>& out) const;

private:
    struct Node {
        const Transform* node;
        const Canvas* canvas;       // on the node; null when none
        const Selectable* control;  // on the node; it tints its target graphic
        uint32_t end;               // one past the node's part
        uint32_t firstGraphic;
        uint32_t graphicCount;
        bool asleep;  // inactive when taken: nothing below it is known
        bool stops;   // its part is not drawn here (see Stops)
    };
    struct Drawn {
        const Graphic* graphic;
        const RectTransform* rect;  // null: the graphic has no rectangle and is not drawn
    };
    struct Part {
        const Canvas* sorting;
        uint32_t begin;
        uint32_t end;
    };

    void TakeNode(const Transform& node, const Canvas& sorting);
    bool Walk(const Transform& node, const Canvas& sorting, const Canvas& root, uint32_t& at,
              std::vector<UiDrawItem>& out) const;

    std::vector<Node> nodes_;
    std::vector<Drawn> drawn_;
    std::vector<Part> parts_;
    bool stale_ = true;
};

}  // namespace ss

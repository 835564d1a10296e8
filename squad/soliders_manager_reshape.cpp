// Reshaping the squad one step at a time, on every row of both sides at once: stacking in
// the middle or at the edges, and taking one soldier off every stack of a kind. Each step
// changes only the buckets and the soldiers' HorizontalNum and index, then starts the
// moves of the layout.
#include <cstddef>

#include "squad/solider.h"
#include "squad/soliders_manager.h"

namespace ss {

namespace {

void SlideIn(SoliderList& row) {
    for (const Ref<Solider>& s : row) s->index -= 1;
}

void SlideOut(SoliderList& row) {
    for (const Ref<Solider>& s : row) s->index += 1;
}

void PullInIfGapped(SoliderList* row) {
    if (row != nullptr && !row->empty() && row->back()->index > static_cast<int>(row->size()) - 1)
        SlideIn(*row);
}

void PushOutIfShort(SoliderList* row, int capacity) {
    if (row != nullptr && !row->empty() && row->back()->index < capacity - 1) SlideOut(*row);
}

// Puts the soldier on top of the stack; its index is its height in it from the bottom.
void PutOnStack(SoliderDict& stacks, Solider& solider) {
    SoliderList* stack = stacks.GetOrAdd(solider.HorizontalNum);
    if (stack == nullptr) return;
    stack->emplace_back(&solider);
    solider.index = static_cast<int>(stack->size()) - 1;
}

// Takes the bottom soldier off a non-empty stack.
Solider* TakeBottom(SoliderList& stack) {
    Solider* bottom = stack.front().Get();
    stack.erase(stack.begin());
    return bottom;
}

// Adds a ground row with the next number and puts the soldier on its point 0.
void PutOnNewRow(SoliderDict& ground, Solider& solider) {
    const int row = ground.Count();
    ground.GetOrAdd(row)->emplace_back(&solider);
    solider.HorizontalNum = row;
    solider.index = 0;
}

}  // namespace

void SolidersManager::HeapUp() {
    DropDestroyedSoliders();
    for (Side side : {LeftSide(), RightSide()}) {
        side.ground.ForEach([&](int, SoliderList& row) { HeapUpRow(side, row); });
    }
    UpdateMidPos();
    UpdateHorizontalPos();
}

void SolidersManager::HeapUpRow(Side& side, SoliderList& row) {
    if (!row.empty() && row.front()->index > 0) {
        SlideIn(row);
        return;
    }
    if (row.size() < 2) return;
    Solider& second = *row[1];
    row.erase(row.begin() + 1);
    PutOnStack(side.mid, second);
    for (size_t p = 1; p < row.size(); ++p) row[p]->index -= 1;
}

void SolidersManager::HeapUpSide() {
    DropDestroyedSoliders();
    for (Side side : {LeftSide(), RightSide()}) {
        for (int r = 0; r < side.ground.Count(); ++r) {
            SoliderList* row = side.ground.Find(r);
            if (row != nullptr && !HeapUpSideRow(side, *row)) return;
        }
    }
    UpdateSidePos();
    UpdateHorizontalPos();
}

bool SolidersManager::HeapUpSideRow(Side& side, SoliderList& row) {
    const int outermost = side.capacity - 1;
    if (!row.empty() && row.back()->index < outermost) {
        SlideOut(row);
        return true;
    }
    if (row.size() < 3) return true;
    size_t found = row.size();
    for (size_t p = 0; p < row.size(); ++p) {
        if (row[p]->index == outermost) found = p;
    }
    // A row at the edge with nobody on the outermost point is a formation this step does
    // not know how to stack; it leaves everything as it is from here on.
    if (found == row.size()) return false;
    Solider& edge = *row[found];
    row.erase(row.begin() + static_cast<std::ptrdiff_t>(found));
    PutOnStack(side.most, edge);
    SlideOut(row);
    return true;
}

void SolidersManager::SpreadSideSoliders() {
    DropDestroyedSoliders();
    for (Side side : {LeftSide(), RightSide()}) {
        side.ground.ForEach([&](int r, SoliderList& row) {
            const SoliderList* stack = side.most.Find(r);
            if (stack == nullptr || stack->empty()) PullInIfGapped(&row);
        });
    }
    for (Side side : {LeftSide(), RightSide()}) {
        side.most.ForEach([&](int r, SoliderList& stack) {
            if (!stack.empty()) SpreadSideStack(side, r, stack);
        });
    }
    UpdateSidePos();
    UpdateHorizontalPos();
}

void SolidersManager::SpreadSideStack(Side& side, int r, SoliderList& stack) {
    Solider* a = TakeBottom(stack);
    SoliderList* row = side.ground.Find(r);
    SoliderList* last = side.ground.Find(side.ground.Count() - 1);
    if (row != nullptr && static_cast<int>(row->size()) < side.capacity) {
        PullInIfGapped(row);
        row->emplace_back(a);
        a->index = side.capacity - 1;
    } else if (last == nullptr || static_cast<int>(last->size()) >= side.capacity) {
        PutOnNewRow(side.ground, *a);
    } else {
        PullInIfGapped(row);
        last->emplace_back(a);
        a->HorizontalNum = side.ground.Count() - 1;
        a->index = side.capacity - 1;
    }
}

void SolidersManager::SpreadMidSoliders() {
    DropDestroyedSoliders();
    for (Side side : {LeftSide(), RightSide()}) {
        side.mid.ForEach([&](int r, SoliderList& stack) {
            if (!stack.empty()) SpreadMidStack(side, r, stack);
        });
    }
    UpdateMidPos();
    UpdateHorizontalPos();
}

void SolidersManager::SpreadMidStack(Side& side, int r, SoliderList& stack) {
    Solider* a = TakeBottom(stack);
    SoliderList* row = side.ground.Find(r);
    SoliderList* last = side.ground.Find(side.ground.Count() - 1);
    if (row != nullptr && static_cast<int>(row->size()) < side.capacity) {
        row->emplace_back(a);
        a->index = static_cast<int>(row->size()) - 1;
    } else if (last != nullptr && static_cast<int>(last->size()) < side.capacity) {
        PushOutIfShort(row, side.capacity);
        last->emplace_back(a);
        a->HorizontalNum = side.ground.Count() - 1;
        a->index = static_cast<int>(last->size()) - 1;
    } else {
        PutOnNewRow(side.ground, *a);
    }
}

}  // namespace ss

// The formation layout: counts over the buckets, and moving every soldier to the place its
// bucket gives it. Places are local positions under the carrier; the layout never changes a
// bucket.
#include <cstddef>

#include "platform/scene.h"
#include "platform/tween.h"
#include "squad/solider.h"
#include "squad/soliders_manager.h"

namespace ss {

int SolidersManager::CheckLeftGroundCount() const {
    return horizontalLeftSoliderDict.SoliderCount();
}
int SolidersManager::CheckRightGroundCount() const {
    return horizontalRightSoliderDict.SoliderCount();
}
int SolidersManager::CheckMidTopCount() const {
    // Both sides are summed, so zero means no middle stack on either side; RightStep and LeftStep
    // choose their move on that.
    return midHorLeftDict.SoliderCount() + midHorRightDict.SoliderCount();
}
int SolidersManager::CheckSideTopCount() const {
    return leftmostDict.SoliderCount() + rightmostDict.SoliderCount();
}

// Counts stacked soldiers as well as those on the ground. AddSolider compares this with the right
// side's total and tries the left first only when it is strictly smaller, so a tie goes right.
int SolidersManager::CheckLeftCount() const {
    return horizontalLeftSoliderDict.SoliderCount() + midHorLeftDict.SoliderCount() +
           leftmostDict.SoliderCount();
}

int SolidersManager::CheckRightCount() const {
    return horizontalRightSoliderDict.SoliderCount() + midHorRightDict.SoliderCount() +
           rightmostDict.SoliderCount();
}

namespace {

// Null stands both for an index outside the list and for a point that no longer resolves, so
// callers need a single check.
Transform* PointAt(const std::vector<Ref<Transform>>& points, int k) {
    if (k < 0 || static_cast<size_t>(k) >= points.size()) return nullptr;
    return points[static_cast<size_t>(k)].Get();
}

}  // namespace

void SolidersManager::UpdateHorizontalPos() {
    UpdateHorizontalPos(LeftSide());
    UpdateHorizontalPos(RightSide());
}

// A soldier's index picks the point and the row number sets the depth: row 2 stands 2 * intervalZ
// behind the points. The index is used instead of the list position because reshaping can shift a
// whole row by one point.
void SolidersManager::UpdateHorizontalPos(Side side) {
    side.ground.ForEach([&](int row, SoliderList& list) {
        for (const Ref<Solider>& entry : list) {
            Solider* solider = entry.Get();
            if (solider == nullptr) continue;
            Transform* point = PointAt(side.points, solider->index);
            if (point == nullptr) continue;
            const glm::vec3 p = point->localPosition();
            MoveLocal(*solider, glm::vec3(p.x, p.y, p.z - intervalZ * static_cast<float>(row)),
                      kGroundMoveDuration);
        }
    });
}

void SolidersManager::UpdateMidPos() {
    UpdateMidPos(LeftSide());
    UpdateMidPos(RightSide());
}

void SolidersManager::UpdateMidPos(Side side) {
    // Entry j stands j + 1 soldier heights above its base, so the first in the list is one height
    // up, directly over the ground soldier.
    side.mid.ForEach([&](int, SoliderList& stack) {
        for (size_t j = 0; j < stack.size(); ++j) {
            Solider* solider = stack[j].Get();
            if (solider == nullptr) continue;
            // The stack stands on wherever the row's first soldier is right now. A stack
            // over an empty row (the squad never leaves one) stands on the row's point 0.
            const int row = solider->HorizontalNum;
            const SoliderList* ground = side.ground.Find(row);
            const Solider* bottom =
                ground != nullptr && !ground->empty() ? ground->front().Get() : nullptr;
            glm::vec3 base;
            if (bottom != nullptr) {
                // This is the position at this moment, even halfway through a move, so a stack
                // placed while its row is still moving aims at a passing spot.
                base = bottom->transform().localPosition();
            } else if (Transform* point = PointAt(side.points, 0)) {
                const glm::vec3 p = point->localPosition();
                base = glm::vec3(p.x, p.y, p.z - intervalZ * static_cast<float>(row));
            } else {
                continue;
            }
            MoveLocal(*solider,
                      base + glm::vec3(0.0f, soliderHeight * static_cast<float>(j + 1), 0.0f),
                      kStackMoveDuration);
        }
    });
}

void SolidersManager::UpdateSidePos() {
    UpdateSidePos(LeftSide());
    UpdateSidePos(RightSide());
}

// Each edge stack is laid out as two columns on the two outermost points. With capacity 3, entries
// 0 and 1 take points 2 and 1 at level 1, and entries 2 and 3 take the same points at level 2.
void SolidersManager::UpdateSidePos(Side side) {
    Transform* front = PointAt(side.points, 0);
    if (front == nullptr) return;
    const float frontZ = front->localPosition().z;
    side.most.ForEach([&](int row, SoliderList& stack) {
        for (size_t i = 0; i < stack.size(); ++i) {
            Solider* solider = stack[i].Get();
            Transform* point = PointAt(side.points, side.capacity - 1 - static_cast<int>(i % 2));
            if (solider == nullptr || point == nullptr) continue;
            const float level = static_cast<float>(i / 2 + 1);
            // Only x comes from the outer point; depth is measured from point 0, and height from
            // the carrier's local zero.
            MoveLocal(*solider,
                      glm::vec3(point->localPosition().x, soliderHeight * level,
                                frontZ - intervalZ * static_cast<float>(row)),
                      kStackMoveDuration);
        }
    });
}

void SolidersManager::UpdateAllPos() {
    UpdateHorizontalPos();
    // Middle stacks read their ground soldier's live position, so they are placed after a delay
    // that gives the ground moves time to progress.
    StartRoutine(DelayToUpdateHeadUp());
}

Routine SolidersManager::DelayToUpdateHeadUp() {
    // The buckets are read after the wait, so changes made meanwhile are included.
    co_await WaitForSeconds(kStackRefreshDelay);
    UpdateMidPos();
    UpdateSidePos();
}

void SolidersManager::MoveLocal(Solider& solider, glm::vec3 destination, float duration) {
    world().Service<Tweens>().LocalMove(solider.transform(), destination, duration);
}

}  // namespace ss

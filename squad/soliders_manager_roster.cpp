// Soldiers joining the squad (a saved hostage, a bought upgrade), dying out of it with the
// gap closed, and lining up in two columns at the end point.
#include <algorithm>
#include <cstddef>

#include "level/level_manager.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "squad/solider.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"
#include "ui/sound_player.h"

namespace ss {

namespace {

// The first ground row of the side with room, and the point a newcomer takes in it; the
// row's soldiers move one point in when its last soldier stands on the outermost point.
// The list is only good until the next call that may run activation callbacks.
SoliderList* FindRoom(SoliderDict& ground, int capacity, int& rowOut, int& pointOut) {
    for (int r = 0; r < ground.Count(); ++r) {
        SoliderList* row = ground.Find(r);
        if (row == nullptr || static_cast<int>(row->size()) >= capacity) continue;
        rowOut = r;
        if (row->empty()) {
            pointOut = 0;
        } else if (row->back()->index == capacity - 1) {
            for (const Ref<Solider>& s : *row) s->index -= 1;
            pointOut = capacity - 1;
        } else {
            pointOut = row->back()->index + 1;
        }
        return row;
    }
    return nullptr;
}

}  // namespace

void SolidersManager::AddSolider(Solider* solider) {
    if (solider == nullptr) return;
    DropDestroyedSoliders();
    aliveSolidersCount(aliveSolidersCount() + 1);
    const bool leftFirst = CheckLeftCount() < CheckRightCount();
    Side first = leftFirst ? LeftSide() : RightSide();
    Side second = leftFirst ? RightSide() : LeftSide();
    int row = 0;
    int point = 0;
    SoliderDict* rows = &first.ground;
    if (FindRoom(first.ground, first.capacity, row, point) == nullptr) {
        rows = &second.ground;
        if (FindRoom(second.ground, second.capacity, row, point) == nullptr) {
            // Every row of both sides is full: the new row always opens on the left.
            rows = &horizontalLeftSoliderDict;
            row = rows->Count();
            point = 0;
            rows->GetOrAdd(row);
        }
    }
    // Joining the carrier may wake the newcomer, and its callbacks may file others and grow
    // the rows: its row is found again by number afterwards, never kept as a pointer.
    solider->transform().SetParent(solidersParent ? &solidersParent->transform() : nullptr, true);
    solider->HorizontalNum = row;
    solider->index = point;
    solider->isDead = false;
    rows->GetOrAdd(row)->emplace_back(solider);
}

void SolidersManager::UpgradeSolidersCount() {
    Solider* solider = MakeSolider();
    if (solider == nullptr) return;
    DropDestroyedSoliders();
    Side side = createSoliderCount % 2 != 0 ? RightSide() : LeftSide();
    SoliderList* last = side.ground.Find(side.ground.Count() - 1);
    if (last == nullptr || static_cast<int>(last->size()) >= side.capacity) {
        last = side.ground.GetOrAdd(side.ground.Count());
    }
    solider->HorizontalNum = side.ground.Count() - 1;
    solider->index = static_cast<int>(last->size());
    last->emplace_back(solider);
    aliveSolidersCount(aliveSolidersCount() + 1);
    UpdateAllPos();
}

bool SolidersManager::RemoveFromGround(Side side, int r, Solider& solider) {
    SoliderList* row = side.ground.Find(r);
    if (row == nullptr) return false;
    auto it = std::find(row->begin(), row->end(), &solider);
    if (it == row->end()) return false;
    const size_t former = static_cast<size_t>(it - row->begin());
    row->erase(it);
    if (!row->empty()) {
        for (size_t p = former; p < row->size(); ++p) (*row)[p]->index -= 1;
    } else if (SoliderList* mid = side.mid.Find(r); mid != nullptr && !mid->empty()) {
        // A middle stack never stands over an empty row: its bottom soldier drops in.
        Solider* bottom = mid->front().Get();
        mid->erase(mid->begin());
        row->emplace_back(bottom);
        bottom->index = 0;
    } else if (SoliderList* most = side.most.Find(r); most != nullptr && !most->empty()) {
        for (int point = side.capacity - 1; point >= side.capacity - 2 && !most->empty(); --point) {
            Solider* bottom = most->front().Get();
            most->erase(most->begin());
            row->emplace_back(bottom);
            bottom->index = point;
        }
    }
    UpdateAllPos();
    return true;
}

bool SolidersManager::RemoveFromStack(SoliderDict& stacks, int r, Solider& solider) {
    SoliderList* stack = stacks.Find(r);
    if (stack == nullptr) return false;
    auto it = std::find(stack->begin(), stack->end(), &solider);
    if (it == stack->end()) return false;
    const size_t former = static_cast<size_t>(it - stack->begin());
    stack->erase(it);
    for (size_t p = former; p < stack->size(); ++p) (*stack)[p]->index -= 1;
    return true;
}

void SolidersManager::RemoveSolider(Solider* solider) {
    if (solider == nullptr) return;
    if (solider->isDead) {
        log().Warning("士兵已经死亡");
        return;
    }
    DropDestroyedSoliders();
    aliveSolidersCount(aliveSolidersCount() - 1);
    world().Service<Tweens>().Kill(solider->transform());
    const int r = solider->HorizontalNum;
    RemoveFromGround(LeftSide(), r, *solider);
    RemoveFromGround(RightSide(), r, *solider);
    if (RemoveFromStack(leftmostDict, r, *solider)) UpdateSidePos();
    if (RemoveFromStack(rightmostDict, r, *solider)) UpdateSidePos();
    if (RemoveFromStack(midHorLeftDict, r, *solider)) UpdateMidPos();
    if (RemoveFromStack(midHorRightDict, r, *solider)) UpdateMidPos();
    solider->isDead = true;
    solider->ChangeMaterialToDie();
    if (Rigidbody* body = solider->rb.Get()) body->useGravity(true);
    if (Animator* anim = solider->anim.Get()) anim->Play(Solider::kDieState);
    solider->transform().SetParent(nullptr, true);
    SoundPlayer::Play(world(), SoundEffect::SoliderLost);
}

void SolidersManager::GoToWinPoint() {
    const LevelManager* level = LevelManager::instance(world());
    const Transform* endPoint = level != nullptr ? level->endPoint.Get() : nullptr;
    const Transform* left = !leftPoints.empty() ? leftPoints[0].Get() : nullptr;
    const Transform* right = !rightPoints.empty() ? rightPoints[0].Get() : nullptr;
    if (endPoint == nullptr || left == nullptr || right == nullptr) {
        log().Error(
            "SolidersManager.GoToWinPoint: needs the level's endPoint and point 0 of both sides");
        return;
    }
    const float z = endPoint->position().z;
    const float baseY = left->position().y;
    Tweens& tweens = world().Service<Tweens>();
    for (size_t i = 0; i < allSoliders.size(); ++i) {
        Solider* solider = allSoliders[i].Get();
        if (solider == nullptr) continue;
        const float x = (i % 2 == 1 ? right : left)->position().x;
        const float y = baseY + soliderHeight * static_cast<float>(i / 2);
        tweens.Move(solider->transform(), glm::vec3(x, y, z), kWinMoveDuration);
    }
}

void SolidersManager::DropDestroyedSoliders() {
    // Soldiers belong to their pool; one destroyed behind the squad's back (a scene error)
    // must not leave a dead entry that every later step would trip over.
    auto drop = [](SoliderDict& dict) {
        dict.ForEach([](int, SoliderList& list) {
            std::erase_if(list, [](const Ref<Solider>& s) { return s.Get() == nullptr; });
        });
    };
    drop(horizontalLeftSoliderDict);
    drop(horizontalRightSoliderDict);
    drop(midHorLeftDict);
    drop(midHorRightDict);
    drop(leftmostDict);
    drop(rightmostDict);
}

}  // namespace ss

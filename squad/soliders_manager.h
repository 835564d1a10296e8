// The squad's manager: where every living soldier stands, and every step that changes it.
//
// The formation lives in six buckets, one of each kind per side: ground rows, middle stacks
// (a column on the first soldier of a row) and outer stacks (two columns over the row's two
// outermost points). Every living soldier is in exactly one list of one bucket, under the
// key equal to its HorizontalNum. The operations are grouped by file:
//   soliders_manager.cpp          set-up and rebuilding of the squad
//   soliders_manager_layout.cpp   counts, and moving soldiers to their places
//   soliders_manager_reshape.cpp  stacking and spreading, one step at a time
//   soliders_manager_drag.cpp     the drag and the squad slider
//   soliders_manager_roster.cpp   soldiers joining, dying and lining up at the win
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/instance.h"
#include "platform/ref.h"
#include "platform/world.h"
#include "squad/solider_dict.h"

namespace ss {

class Solider;
class SolidersParent;

class SolidersManager final : public Component {
public:
    // Stored-settings key of createSoliderCount.
    static constexpr const char* SoliderCountKey = "SoliderCount";
    static constexpr int kDefaultSoliderCount = 2;
    static constexpr float kGroundMoveDuration = 0.1f;
    static constexpr float kStackMoveDuration = 0.15f;
    static constexpr float kStackRefreshDelay = 0.1f;
    static constexpr float kWinMoveDuration = 0.2f;
    static constexpr float kDragSampleInterval = 0.05f;
    static constexpr float kDragThreshold = 3.0f;
    static constexpr float kSliderTweenDuration = 0.1f;
    static constexpr float kSliderEnd = 6.0f;
    // A held steering key (the arrows, A and D) is a finger on the screen moving this many
    // screen widths a second: as a real flick, every frame's movement passes the drag
    // threshold, at 60 frames a second on any screen wider than 120 pixels (and still at
    // 240 on a 540-pixel-wide window).
    static constexpr float kKeyDragSpeed = 1.5f;

    // The one reachable manager; cleared when it goes.
    static SolidersManager* instance(const World& world) {
        return RegisteredInstance<SolidersManager>(world);
    }

    Ref<SolidersParent> solidersParent;
    // Empty during a run; filled by the level flow at the win, cleared by Init.
    std::vector<Ref<Solider>> allSoliders;
    // Raised every time the alive count is set to 0 or less.
    Event<> onAllSoliderDead;

    int leftHorizontalCount = 5;
    int rightHorizontalCount = 5;
    ObjectTemplate soliderTemplate;
    int createSoliderCount = 0;

    SoliderDict horizontalLeftSoliderDict;
    SoliderDict horizontalRightSoliderDict;
    SoliderDict midHorLeftDict;
    SoliderDict midHorRightDict;
    SoliderDict leftmostDict;
    SoliderDict rightmostDict;

    // Vertical step between stack levels.
    float soliderHeight = 1.0f;
    // Distance between two rows along the track.
    float intervalZ = 1.0f;
    Ref<Transform> leftTrans;
    Ref<Transform> rightTrans;
    std::vector<Ref<Transform>> leftPoints;
    std::vector<Ref<Transform>> rightPoints;

    int aliveSolidersCount() const { return _aliveSolidersCount; }
    // Stores the count; at 0 or less raises onAllSoliderDead.
    void aliveSolidersCount(int value);

    // ---- set-up (soliders_manager.cpp) ---------------------------------------------
    void SetData();
    void FillSoliders();
    void InitPos();
    // Rebuilds the squad for a new attempt; the carrier is reset first by the caller. The
    // moves, stack refreshes and slider move of the attempt before end first.
    void Init();

    // ---- layout (soliders_manager_layout.cpp) --------------------------------------
    int CheckLeftGroundCount() const;
    int CheckRightGroundCount() const;
    int CheckMidTopCount() const;
    int CheckSideTopCount() const;
    int CheckLeftCount() const;
    int CheckRightCount() const;
    void UpdateHorizontalPos();
    void UpdateMidPos();
    void UpdateSidePos();
    // Ground soldiers now, stacks 0.1 s later (they stand on soldiers that are moving).
    void UpdateAllPos();
    Routine DelayToUpdateHeadUp();

    // ---- reshaping (soliders_manager_reshape.cpp) ----------------------------------
    void HeapUp();
    void HeapUpSide();
    void SpreadSideSoliders();
    void SpreadMidSoliders();

    // ---- steering (soliders_manager_drag.cpp) --------------------------------------
    void SlideSoliders(float value);

    // ---- joining and losing (soliders_manager_roster.cpp) --------------------------
    void AddSolider(Solider* solider);
    void UpgradeSolidersCount();
    void RemoveSolider(Solider* solider);
    void GoToWinPoint();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // The three buckets, capacity and points of one side.
    struct Side {
        SoliderDict& ground;
        SoliderDict& mid;
        SoliderDict& most;
        const std::vector<Ref<Transform>>& points;
        int capacity;
    };
    Side LeftSide();
    Side RightSide();
    // A row capacity below 1 is a scene error; the squad then works with one point.
    static int Capacity(int designerCount) { return designerCount < 1 ? 1 : designerCount; }

    void BuildPoints();
    // A soldier from the pool, reset and hung under the carrier as every new soldier is.
    Solider* MakeSolider();
    void RightStep();
    void LeftStep();
    // SlideSoliders at 6 or -6: `heap` as often as the larger ground count allows when no
    // stack of the `stacked` kind stands, else `spread` about half that stacked count.
    void SlideToEnd(int groundAbove, int (SolidersManager::*stacked)() const,
                    void (SolidersManager::*heap)(), void (SolidersManager::*spread)());
    // One frame of a held pointer or steering key: dx is the pointer's x a frame ago minus
    // its x now (negative when it moved right).
    void DragFrame(float dx);
    // This frame's movement of the finger the steering keys stand for, in pixels (positive
    // to the right); nothing while no steering key is held.
    std::optional<float> KeyDragMovement() const;
    void TweenSlider(float by);
    void HeapUpRow(Side& side, SoliderList& row);
    // False when the row ends the whole operation early.
    bool HeapUpSideRow(Side& side, SoliderList& row);
    void SpreadSideStack(Side& side, int row, SoliderList& stack);
    void SpreadMidStack(Side& side, int row, SoliderList& stack);
    void UpdateHorizontalPos(Side side);
    void UpdateMidPos(Side side);
    void UpdateSidePos(Side side);
    bool RemoveFromGround(Side side, int row, Solider& solider);
    bool RemoveFromStack(SoliderDict& stacks, int row, Solider& solider);
    void MoveLocal(Solider& solider, glm::vec3 destination, float duration);
    void DropDestroyedSoliders();
    // Stops the routines and tweens the squad has started: its soldiers' moves (in the
    // formation and to the end point), the stack refresh and the slider's move.
    void StopSquadMoves();

    int _aliveSolidersCount = 0;
    int temp_createSoliderCount = 0;
    glm::vec3 downPos{0.0f};
    bool isDown = false;
    float timer = 0.0f;
    float lastValue = 0.0f;
    bool isTrunOnLeft = false;
};

}  // namespace ss

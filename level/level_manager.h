// The spine of the game: which level map is shown, the run flags the rest of the game
// reads, and the win, the loss and the reset of a level.
//
// One scene holds every map; exactly one is active. The map of level L is
// L mod (number of maps - 1): the last map of the list is never chosen, and a scene with
// fewer than two maps is refused (see level_checks.h) and, should one run anyway, shows
// no map and says so.
//
// The run flags: startGame (set by the first tap, cleared by GameSuccess and GameFail),
// gameSuccess (set once per level by Destination, cleared by Restart and the next-level
// step), gameFail (never set; cleared with gameSuccess).
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/instance.h"
#include "platform/ref.h"
#include "platform/routine.h"

namespace ss {

class Buff;
class GameObject;
class Transform;

class LevelManager final : public Component {
public:
    static constexpr const char* LevelKey = "Level";
    // The highest stored level read as it is: far beyond play, and low enough that the
    // next-level step's arithmetic never overflows.
    static constexpr int kMaxStoredLevel = 1'000'000;
    // The win sequence.
    static constexpr float kWinWallDelay = 0.5f;       // seconds from the win to the carry
    static constexpr float kWinCarryDuration = 3.0f;   // the carry and the camera move
    static constexpr float kWinCarryDistance = 35.0f;  // along the carrier's local Z
    // Start-screen delay after a restart that follows a win.
    static constexpr float kStartScreenDelayAfterWin = 1.5f;

    // The one reachable level manager; cleared when it goes.
    static LevelManager* instance(const World& world) {
        return RegisteredInstance<LevelManager>(world);
    }

    std::vector<Ref<GameObject>> maps;  // every level map, in designer order
    std::vector<Ref<Buff>> allBuffs;    // the buffs of the active map
    Ref<Transform> endPoint;            // the active map's end point
    Ref<GameObject> mainCam;
    Ref<GameObject> winCam;     // the active map's win camera
    glm::vec3 wincamPos{0.0f};  // its local position as LoadMap found it
    int level = 0;              // zero-based; grows by one per won level
    bool startGame = false;
    bool gameFail = false;
    bool gameSuccess = false;

    // Reads the stored level and shows its map.
    void SetLevelData();
    // Activates the map `mapIndex` (already reduced) and refreshes what depends on it.
    void LoadMap(int mapIndex);
    // The win sequence; called by Destination only.
    void GameSuccess();
    // Stops the run; subscribed to the squad's onAllSoliderDead.
    void GameFail();
    // Resets the active map, the squad and the cameras for a new attempt and schedules
    // the start screen. The active map stays: after a loss the same map is played again.
    void Restart();
    void ChangeCamToMain();
    void ChangeCamToWin();
    Routine MoveToWinWall();

    // The map index of a level for `mapCount` maps; -1 when fewer than two maps exist.
    static int MapIndexOf(int level, int mapCount);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void FindWinCamera();
    void FindEndPoint();
};

}  // namespace ss

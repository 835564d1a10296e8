// Level flow: start-up, showing a map, the win sequence, the loss and the restart.
#include "level/level_manager.h"

#include <string>

#include "combat/buff.h"
#include "combat/living_entity.h"
#include "combat/obs_manager.h"
#include "level/stored_progress.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "squad/solider.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"
#include "ui/sound_player.h"
#include "ui/ui_manager.h"

namespace ss {

namespace {

// CheckMaps in level_checks.cpp spells out the same two tags, so a change here has to be made
// there too, or the load check and the finds below will disagree.
constexpr const char* kWinCamTag = "WinCam";
constexpr const char* kEndPointTag = "EndPoint";

// An unset reference is skipped silently; callers that need the object must report its absence
// themselves.
void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

// The carrier, or null with the reason logged: the squad is a scene asset.
SolidersParent* CarrierOf(const World& world) {
    // A carrier that is not null also proves that the SolidersManager exists. GameSuccess and
    // MoveToWinWall rely on this when they use the squad without a null test of their own.
    SolidersManager* squad = SolidersManager::instance(world);
    SolidersParent* carrier = squad != nullptr ? squad->solidersParent.Get() : nullptr;
    if (carrier == nullptr)
        world.log().Error("LevelManager: the scene has no SolidersManager with a solidersParent");
    return carrier;
}

}  // namespace

void LevelManager::VisitFields(FieldVisitor& v) {
    v("maps", maps);
    v("mainCam", mainCam);
    v.State("allBuffs", allBuffs);
    v.State("endPoint", endPoint);
    v.State("winCam", winCam);
    v.State("wincamPos", wincamPos);
    v.State("level", level);
    v.State("startGame", startGame);
    v.State("gameFail", gameFail);
    v.State("gameSuccess", gameSuccess);
}

// ---- start-up --------------------------------------------------------------------------

void LevelManager::Awake() {
    RegisterInstance(*this);
}

void LevelManager::OnDestroy() {
    if (instance(world()) != this) return;
    if (SolidersManager* squad = SolidersManager::instance(world())) {
        squad->onAllSoliderDead.Unsubscribe(this, &LevelManager::GameFail);
    }
}

void LevelManager::Start() {
    SetLevelData();
    if (SolidersManager* squad = SolidersManager::instance(world())) {
        squad->onAllSoliderDead.Subscribe(this, &LevelManager::GameFail);
    } else {
        log().Error(
            "LevelManager: the scene has no SolidersManager; a lost level will not stop the run");
    }
}

// With four maps the cycle is 3, so levels 0, 1, 2, 3 give maps 0, 1, 2, 0, and level -1 gives -1
// + 3 = 2. With two maps the cycle is 1 and every level shows map 0. The guard for fewer than two
// also keeps the modulus from being zero.
int LevelManager::MapIndexOf(int level, int mapCount) {
    if (mapCount < 2) return -1;
    const int cycle = mapCount - 1;  // the last map is never chosen
    const int index = level % cycle;
    // A stored level below zero is never written by the game; count it from the end
    // rather than show no map at all.
    return index < 0 ? index + cycle : index;
}

void LevelManager::SetLevelData() {
    // A missing key is seeded with 0 and a stored value out of range is clamped, so a stored -5
    // plays as level 0. `level` is set even when no map can be shown afterwards.
    level =
        ReadOrSeedIntInRange(world().Service<Settings>(), log(), LevelKey, 0, 0, kMaxStoredLevel);
    const int mapIndex = MapIndexOf(level, static_cast<int>(maps.size()));
    if (mapIndex < 0) {
        log().Error("LevelManager on \"" + gameObject().name() +
                    "\": " + std::to_string(maps.size()) +
                    " level maps; at least two are needed (levels cycle through all but the last)");
        return;
    }
    LoadMap(mapIndex);
}

// ---- showing a map ---------------------------------------------------------------------

void LevelManager::LoadMap(int mapIndex) {
    // The index is tested before anything is switched, so a bad one leaves the map, the cameras
    // and the buff list as they were.
    if (mapIndex < 0 || static_cast<size_t>(mapIndex) >= maps.size()) {
        log().Error("LevelManager: there is no map " + std::to_string(mapIndex) + " among " +
                    std::to_string(maps.size()) + "; the shown map stays");
        return;
    }
    // One pass shows the chosen map and hides the others; index 1 of three maps gives off, on,
    // off. It has to come before the finds below, which would otherwise return objects of the
    // previous map.
    for (size_t k = 0; k < maps.size(); ++k) SetActive(maps[k], k == static_cast<size_t>(mapIndex));
    if (ObsManager* obstacles = ObsManager::instance(world())) obstacles->UpdateObs();
    if (UIManager* ui = UIManager::instance(world())) ui->UpdateLevelText();
    if (LivingEntity* living = LivingEntity::instance(world())) {
        living->UpdateAllLivingEntity();
        living->InitAllLivingEntity();
    }
    // The finds see active objects only, so they return the objects of the map just shown.
    FindWinCamera();
    FindEndPoint();
    // Restart shows the buffs from this stored list instead of searching again, since a new find
    // would miss any that had gone inactive during play.
    allBuffs = world().FindAll<Buff>();
    ChangeCamToMain();
}

void LevelManager::FindWinCamera() {
    // When nothing is found, winCam becomes empty but wincamPos keeps its old value. Restart reads
    // wincamPos only if winCam is set.
    winCam = Ref<GameObject>(world().FindWithTag(kWinCamTag));
    if (winCam) {
        wincamPos = winCam->transform().localPosition();
    } else {
        log().Error("LevelManager: the shown map has no active object tagged \"WinCam\"");
    }
}

void LevelManager::FindEndPoint() {
    GameObject* found = world().FindWithTag(kEndPointTag);
    endPoint = found != nullptr ? Ref<Transform>(&found->transform()) : Ref<Transform>();
    if (found == nullptr)
        log().Error("LevelManager: the shown map has no active object tagged \"EndPoint\"");
}

void LevelManager::ChangeCamToMain() {
    // Only mainCam is switched between the two views. The win camera stays active along with its
    // map, which is also what lets FindWinCamera find it.
    SetActive(mainCam, true);
}

void LevelManager::ChangeCamToWin() {
    SetActive(mainCam, false);
}

// ---- the win ---------------------------------------------------------------------------

void LevelManager::GameSuccess() {
    // The run is stopped and the slider hidden before the carrier is looked up, so both happen
    // even in a scene without a carrier. The rest of the win sequence is then left out.
    startGame = false;
    UIManager* ui = UIManager::instance(world());
    if (ui != nullptr) SetActive(ui->SliderCanvas, false);
    SolidersManager* squad = SolidersManager::instance(world());
    SolidersParent* carrier = CarrierOf(world());
    if (carrier == nullptr) return;
    carrier->startMoving(false);

    // During a run allSoliders is empty, so it ends up holding exactly the soldiers under
    // the carrier at the moment of the win, in child order.
    for (Transform* child : carrier->transform().children()) {
        Solider* solider = child->gameObject().GetComponent<Solider>();
        // Children of the carrier that are not soldiers are passed over, so they do not count
        // towards the payout or the camera distance.
        if (solider == nullptr) continue;
        if (Rigidbody* body = solider->rb.Get()) body->velocity(glm::vec3(0.0f));
        squad->allSoliders.emplace_back(solider);
    }
    // The same amount is paid out by the next-level step.
    const size_t n = squad->allSoliders.size();
    if (ui != nullptr) {
        // The integer division comes first, so the money goes up in steps of 100 for each full
        // pair: 7 soldiers give 3 * 100 = 300, and a single one gives 0.
        if (Text* money = ui->winCanvasMoney.Get()) money->text(std::to_string((n / 2) * 100));
    }
    ChangeCamToWin();
    squad->GoToWinPoint();
    SoundPlayer::Play(world(), SoundEffect::Win);
    StartRoutine(MoveToWinWall());
}

Routine LevelManager::MoveToWinWall() {
    co_await WaitForSeconds(kWinWallDelay);
    // The carrier is looked up again after the wait, because it may have gone in the meantime.
    SolidersParent* carrier = CarrierOf(world());
    if (carrier == nullptr) co_return;
    Tweens& tweens = world().Service<Tweens>();
    Transform& carried = carrier->transform();
    // The target is taken from where the carrier stands now: a local z of 100 ends at 65. The
    // callback looks up the UIManager when it runs, so no pointer to it is held during the tween.
    tweens.LocalMoveZ(carried, carried.localPosition().z - kWinCarryDistance, kWinCarryDuration,
                      [&scene = world()] {
                          if (UIManager* ui = UIManager::instance(scene))
                              SetActive(ui->WinCanvas, true);
                      });

    // The bigger the squad, the further back the win camera goes to take it all in.
    GameObject* camera = winCam.Get();
    // The carry has already been started, so a missing win camera costs only the camera move.
    if (camera == nullptr) co_return;
    Transform& cam = camera->transform();
    const glm::vec3 from = cam.localPosition();
    const size_t n = SolidersManager::instance(world())->allSoliders.size();
    // Up to 11 soldiers the camera goes back 5, from 12 to 17 it goes back 10, and from 18 on it
    // goes back 15 and up 4. Each move lasts as long as the carry.
    if (n < 12) {
        tweens.LocalMoveZ(cam, from.z - 5.0f, kWinCarryDuration);
    } else if (n < 18) {
        tweens.LocalMoveZ(cam, from.z - 10.0f, kWinCarryDuration);
    } else {
        tweens.LocalMove(cam, from + glm::vec3(0.0f, 4.0f, -15.0f), kWinCarryDuration);
    }
}

// ---- the loss and the restart ----------------------------------------------------------

void LevelManager::GameFail() {
    // Unlike in GameSuccess, a missing carrier does not end the method: the run flag, the slider
    // and the sound are still dealt with.
    if (SolidersParent* carrier = CarrierOf(world())) carrier->startMoving(false);
    startGame = false;
    if (UIManager* ui = UIManager::instance(world())) SetActive(ui->SliderCanvas, false);
    SoundPlayer::Play(world(), SoundEffect::Fail);
}

void LevelManager::Restart() {
    // A win's carry that has not begun yet must not begin on the new attempt.
    StopAllRoutines();
    SolidersManager* squad = SolidersManager::instance(world());
    if (SolidersParent* carrier = CarrierOf(world())) carrier->Init();
    if (ObsManager* obstacles = ObsManager::instance(world())) obstacles->InitAllObs();
    if (squad != nullptr) squad->Init();
    UIManager* ui = UIManager::instance(world());
    if (ui != nullptr) SetActive(ui->FailCanvas, false);
    if (LivingEntity* living = LivingEntity::instance(world())) {
        living->UpdateAllLivingEntity();
        living->InitAllLivingEntity();
    }
    if (GameObject* camera = winCam.Get()) {
        // The tween must be killed before the position is put back. A win move still running would
        // otherwise go on pulling the camera away from wincamPos.
        world().Service<Tweens>().Kill(camera->transform());
        camera->transform().localPosition(wincamPos);
    }
    for (const Ref<Buff>& buff : allBuffs) {
        // A buff that no longer exists leaves an empty reference, which is skipped.
        if (Buff* b = buff.Get()) b->Show();
    }
    ChangeCamToMain();
    if (ui != nullptr)
        ui->StartRoutine(ui->DelayToOpenStartUI(gameSuccess ? kStartScreenDelayAfterWin : 0.0f));
    gameFail = false;
    gameSuccess = false;
}

}  // namespace ss

// Pausing, resuming, restarting the level and quitting from the pause overlay.
#include "ui/pause_menu.h"

#include "level/level_manager.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/world.h"
#include "ui/ui_manager.h"

namespace ss {

// Turns the Escape key, a lost focus and the calls of the overlay's buttons into a paused or
// running game. Pause and Resume keep the flag, the game clock and the overlay in step, and both
// return early when there is nothing to change, so repeated calls do no harm. RestartLevel resumes
// before it touches the level.
void PauseMenu::VisitFields(FieldVisitor& v) {
    v("overlay", overlay);
    v("restartButton", restartButton);
    v.State("isPaused", _isPaused);
}

void PauseMenu::Start() {
    if (overlay.Get() == nullptr)
        log().Error("PauseMenu on \"" + gameObject().name() +
                    "\": no overlay; the pause shows nothing");
    if (GameObject* o = overlay.Get()) o->SetActive(false);
}

void PauseMenu::OnDestroy() {
    // Releases the pause this object set; otherwise the game would stand still with no menu left
    // to resume it.
    if (_isPaused) time().paused(false);
}

void PauseMenu::Update() {
    if (input().GetKeyDown(Key::Escape)) {
        if (_isPaused) {
            Resume();
        } else {
            Pause();
        }
    } else if (input().GetFocusLost()) {
        // Losing focus only pauses, never resumes. With Escape in the same frame the key wins.
        Pause();
    }
}

bool PauseMenu::LevelWon() const {
    const LevelManager* level = LevelManager::instance(world());
    return level != nullptr && level->gameSuccess;
}

void PauseMenu::Pause() {
    if (_isPaused) return;
    _isPaused = true;
    time().paused(true);
    // Decided once per pause; the button keeps this state until the next one.
    if (Button* restart = restartButton.Get()) restart->interactable(!LevelWon());
    if (GameObject* o = overlay.Get()) o->SetActive(true);
}

void PauseMenu::Resume() {
    if (!_isPaused) return;
    _isPaused = false;
    time().paused(false);
    if (GameObject* o = overlay.Get()) o->SetActive(false);
}

void PauseMenu::RestartLevel() {
    LevelManager* level = LevelManager::instance(world());
    // Asked again, since the button's state dates from the moment of the pause.
    if (level == nullptr || LevelWon()) return;
    Resume();
    // Stopped as a loss stops it; a fail screen still on its way would come up over the
    // start screen.
    level->GameFail();
    if (UIManager* ui = UIManager::instance(world())) ui->StopAllRoutines();
    level->Restart();
}

void PauseMenu::Quit() {
    if (Device* device = world().TryService<Device>()) {
        device->RequestQuit();
    } else {
        log().Error("PauseMenu: no device service to quit through");
    }
}

}  // namespace ss

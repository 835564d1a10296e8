// The pause: Esc (a phone's back key arrives as Esc) pauses the run under a small overlay
// with three buttons, resume, restart the level and quit; a second Esc resumes. Losing the
// application's focus pauses too, so coming back is a deliberate tap on resume, never a
// run that goes on under a finger still on its way back to the screen.
//
// While paused no game time passes (routines, tweens, physics, every frame delta and the
// sound stand still) and the HUD still draws. The overlay's backdrop catches every tap, so nothing
// under it is pressed, and the run does not start from behind it. Restarting a won level
// would throw its reward away, so the restart button cannot be pressed then.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui.h"

namespace ss {

class PauseMenu final : public Component {
public:
    Ref<GameObject> overlay;  // shown exactly while paused
    Ref<Button> restartButton;

    bool isPaused() const { return _isPaused; }
    void Pause();
    void Resume();
    // Resumes and plays the level again from its start screen, as after a loss.
    void RestartLevel();
    // Closes the application after this frame.
    void Quit();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool LevelWon() const;

    bool _isPaused = false;
};

}  // namespace ss

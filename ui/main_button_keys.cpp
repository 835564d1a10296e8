// The keyboard's way to the screens' main buttons.
#include "ui/main_button_keys.h"

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/world.h"
#include "ui/ui_manager.h"

namespace ss {

void MainButtonKeys::VisitFields(FieldVisitor& v) {
    v("buttons", buttons);
}

void MainButtonKeys::Update() {
    if (!input().GetKeyDown(Key::Space) && !input().GetKeyDown(Key::Enter)) return;
    if (PressFrontButton()) return;
    UIManager* ui = UIManager::instance(world());
    if (ui == nullptr || time().paused()) return;
    const GameObject* start = ui->StartCanvas.Get();
    if (start != nullptr && start->activeInHierarchy()) ui->StartRun();
}

bool MainButtonKeys::PressFrontButton() {
    for (const Ref<Button>& ref : buttons) {
        Button* button = ref.Get();
        if (button == nullptr || !button->isActiveAndEnabled()) continue;
        // The front screen's button decides, even when it cannot be pressed now.
        button->Click();
        return true;
    }
    return false;
}

}  // namespace ss

// The HUD, the upgrade shop and the five screens.
//
// So far only what the level flow calls: registration, the screens it switches, the level
// labels and the delayed return of the start screen, plus the stored-settings keys this
// class owns. The money counter, the shop, the first tap and the reward fly arrive with
// the HUD issue.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/instance.h"
#include "platform/ref.h"
#include "platform/routine.h"

namespace ss {

class GameObject;
class Slider;
class Text;

class UIManager final : public Component {
public:
    // The one reachable UI manager; cleared when it goes.
    static UIManager* instance(const World& world) {
        return RegisteredInstance<UIManager>(world);
    }

    // Stored-settings keys of the balance and the two upgrade levels.
    static constexpr const char* MoneyString = "Money";
    static constexpr const char* UpgradeString1 = "UpgradeLevel1";
    static constexpr const char* UpgradeString2 = "UpgradeLevel2";

    std::vector<Ref<Text>> LevelText;  // every label that shows the current level
    Ref<GameObject> WinCanvas;
    Ref<Text> winCanvasMoney;          // the reward on the win screen
    Ref<GameObject> FailCanvas;
    Ref<GameObject> StartCanvas;
    Ref<GameObject> UpgradeCanvas;
    Ref<GameObject> SliderCanvas;
    // The squad slider: the drag moves it one unit per step (SolidersManager).
    Ref<Slider> slider;

    // Every level label reads "Level " followed by the level manager's level + 1.
    void UpdateLevelText();
    // Waits `timer` seconds (zero: the next frame), then shows the start and upgrade
    // screens that are not already shown. Run by this manager.
    Routine DelayToOpenStartUI(float timer);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
};

}  // namespace ss

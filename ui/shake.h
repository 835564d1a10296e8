// The settings menu's vibration button: switches vibration and shows an off marker.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"

namespace ss {

class Button;
class GameObject;

class Shake final : public Component {
public:
    Ref<Button> btn;                    // the button on this object, taken on creation
    Ref<GameObject> vibratorOffSprite;  // shown while vibration is off

    // Switches vibration, then confirms with a selection haptic (which plays only when the
    // switch turned it on).
    void OnClick();
    void UpdateInfo(bool isVibratorEnable);

    void VisitFields(FieldVisitor& v) override;

protected:
    // Devices without vibration lose the button here.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool _isFirstLoad = false;
    bool bound_ = false;
};

}  // namespace ss

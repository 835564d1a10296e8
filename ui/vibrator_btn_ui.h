// A vibration button that shows the switch's state with one of two pictures.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui.h"

namespace ss {

class VibratorBtnUI final : public Component {
public:
    Ref<Button> btn;  // both taken from this object on creation
    Ref<Image> btnImg;
    Sprite vibratorOnSprite;
    Sprite vibratorOffSprite;

    void OnClick();
    void UpdateInfo(bool isVibratorEnable);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool _isFirstLoad = false;
    bool bound_ = false;
};

}  // namespace ss

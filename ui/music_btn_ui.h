// The settings menu's music button: switches the game's sound and shows its state with
// one of two pictures.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui.h"

namespace ss {

class MusicBtnUI final : public Component {
public:
    Ref<Button> btn;  // both taken from this object on creation
    Ref<Image> btnImg;
    Sprite musicOnSprite;
    Sprite musicOffSprite;

    void OnClick();
    void UpdateInfo(bool isMusicEnable);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool bound_ = false;
};

}  // namespace ss

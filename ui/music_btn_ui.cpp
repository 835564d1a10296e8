// The two-picture music button.
#include "ui/music_btn_ui.h"

#include "ui/music_manager.h"
#include "ui/switch_picture.h"

namespace ss {

void MusicBtnUI::VisitFields(FieldVisitor& v) {
    v("musicOnSprite", musicOnSprite);
    v("musicOffSprite", musicOffSprite);
    v.State("btn", btn);
    v.State("btnImg", btnImg);
}

void MusicBtnUI::Awake() {
    btn.Reset(GetComponent<Button>());
    btnImg.Reset(GetComponent<Image>());
    if (Button* button = btn.Get()) button->onClick.Subscribe([this] { OnClick(); });
}

void MusicBtnUI::Start() {
    MusicManager::Of(world()).BindEvent(this, &MusicBtnUI::UpdateInfo);
    bound_ = true;
}

// The switch outlives the button: a button that goes first must leave it.
void MusicBtnUI::OnDestroy() {
    if (bound_) MusicManager::Of(world()).UnbindEvent(this, &MusicBtnUI::UpdateInfo);
}

void MusicBtnUI::OnClick() {
    MusicManager::Of(world()).Switch();
}

void MusicBtnUI::UpdateInfo(bool isMusicEnable) {
    ShowSwitchPicture(btnImg.Get(), isMusicEnable, musicOnSprite, musicOffSprite);
}

}  // namespace ss

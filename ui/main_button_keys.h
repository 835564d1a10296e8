// Space and Enter press the main button of the screen in front: the first of `buttons`
// (listed front-most first: resume, retry, next) that is shown, if it can be pressed. With
// none shown, on the start screen they start the run as the first tap does. One press
// does one thing, even when it changes which screen is in front.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui.h"

namespace ss {

class MainButtonKeys final : public Component {
public:
    std::vector<Ref<Button>> buttons;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Update() override;

private:
    // True when a listed button took the press.
    bool PressFrontButton();
};

}  // namespace ss

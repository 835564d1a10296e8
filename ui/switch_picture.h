// What the two-picture switch buttons share: the picture that shows a switch's state.
#pragma once

#include "platform/ui.h"

namespace ss {

// Clears the image's picture, then shows `on` or `off`.
inline void ShowSwitchPicture(Image* image, bool isOn, const Sprite& on, const Sprite& off) {
    if (image == nullptr) return;
    image->sprite(Sprite{});
    image->sprite(isOn ? on : off);
}

}  // namespace ss

// Number-to-text rules shared by every label in the game.
#pragma once

#include <string>

namespace ss {

// General format, up to 7 significant digits, no trailing zeros: 1.5 -> "1.5", 300 -> "300".
std::string FloatToText(float value);

}  // namespace ss

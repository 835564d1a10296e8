// Float to text, as every label in the game writes numbers.
#pragma once

#include <string>

namespace ss {

// General format, up to 7 significant digits, no trailing zeros: 1.5 -> "1.5", 300 -> "300",
// 1e7 -> "1E+07", 1.23456789e8 -> "1.234568E+08", 1e-5 -> "1E-05".
std::string FloatToText(float value);

}  // namespace ss

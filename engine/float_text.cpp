// Float formatting shared by the labels.
#include <cstdio>

#include "platform/float_text.h"

namespace ss {

std::string FloatToText(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    // The exponent reads 1E+07; "nan" and "inf" keep their letters.
    std::string text = buffer;
    if (const size_t e = text.find('e'); e != std::string::npos) text[e] = 'E';
    return text;
}

}  // namespace ss

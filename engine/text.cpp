// Float formatting shared by the labels.
#include <cstdio>

#include "platform/text.h"

namespace ss {

std::string FloatToText(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}

}  // namespace ss

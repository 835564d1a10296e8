// One offscreen GL context for the whole test program (SDL's offscreen driver, Mesa's
// software renderer). It is made on first use and kept to the end on purpose: unloading
// the GL driver between tests would make the driver's own start-up allocations show up
// as unattributable leaks under LeakSanitizer (see the suppressions in the .cpp).
#pragma once

#include <string>

#include <glm/vec2.hpp>

namespace ss::test {

inline constexpr glm::ivec2 kGlTestSize{180, 320};

// True once the context is current; false with the reason otherwise.
bool EnsureGlContext(std::string& error);

}  // namespace ss::test

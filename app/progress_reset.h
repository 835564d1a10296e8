// --reset-progress: deletes the stored settings (the level, the money, the upgrades, the
// soldier count and the switches), so the next start is a first launch. On a terminal it
// asks first and goes ahead only on "y" or "yes"; a script, with no terminal to ask on,
// is taken at its word.
#pragma once

#include <iosfwd>

#include "app/options.h"

namespace ss::app {

// 0 when reset, declined or nothing was stored; 1, with the message on err, when a file
// cannot be deleted.
int ResetProgress(const Options& options, std::istream& in, std::ostream& out, std::ostream& err,
                  bool askFirst);

}  // namespace ss::app

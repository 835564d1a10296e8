// Whole-file reads and writes of the front end's own text files (input scripts,
// recordings, state dumps, reports); a failure is one message naming the path.
#pragma once

#include <string>
#include <string_view>

namespace ss::app {

bool ReadTextFile(const std::string& path, std::string& out, std::string& error);

// `what` names the file in the message: "<path>: the <what> cannot be written".
bool WriteTextFile(const std::string& path, std::string_view text, std::string_view what,
                   std::string& error);

}  // namespace ss::app

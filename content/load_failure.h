// The one way a content load fails: a file, a place in it and what was expected there.
//
// The loader throws this internally and turns it into a single message at its edge, so
// callers see a bool and a text, never an exception.
#pragma once

#include <string>
#include <utility>

namespace ss::content {

struct LoadFailure {
    std::string file;     // display name of the file
    std::string pointer;  // JSON pointer of the offending value ("" for the whole file)
    std::string what;     // "field \"speed\" of Gun: expected float, got string"
};

[[noreturn]] inline void Fail(const std::string& file, std::string pointer, std::string what) {
    throw LoadFailure{file, std::move(pointer), std::move(what)};
}

// A value that loads but does not do what it says: logged in the same form, the load goes on.
using LoadWarning = LoadFailure;

// Appends one reference token to a JSON pointer, escaping '~' and '/' as RFC 6901 says.
std::string PointerAppend(const std::string& pointer, std::string_view token);
std::string PointerAppend(const std::string& pointer, size_t index);

// The message as one line: a name from the file may hold a line break or another control
// character, which is written as \n, \r, \t or \u00XX instead.
std::string OneLine(std::string_view message);

}  // namespace ss::content

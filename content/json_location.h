// Finding places in JSON text, so messages can name a line as well as a JSON pointer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ss::content {

struct TextPosition {
    int line = 0;    // 1-based; 0 when unknown
    int column = 0;  // 1-based
};

// The line and column of a byte offset.
TextPosition PositionOfOffset(std::string_view text, size_t offset);

// The position where the value at the JSON pointer starts in well-formed JSON text; for a
// pointer that names a missing member, the position of the deepest value that exists on
// its way. Unknown (line 0) when the text is not well-formed.
TextPosition PositionOfPointer(std::string_view text, std::string_view pointer);

// A member name given twice in one object: JSON parsers keep one of the two silently, so
// the loader refuses the file instead.
struct DuplicateKey {
    std::string pointer;  // JSON pointer of the second occurrence
    size_t offset;        // where its name starts
};
// The first repeated member name in well-formed JSON text, if any.
std::optional<DuplicateKey> FindDuplicateKey(std::string_view text);

}  // namespace ss::content

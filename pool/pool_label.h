// The name of a pool, and the copy of it that every pooled clone carries.
//
// Label is the key of the pool manager's dictionary. A label is a value: copy it freely.
// Absent texts (std::nullopt) are not empty texts: the empty label a failed path lookup
// gives (both texts absent, Id 0) equals no label of a registered pool, even one made from
// the path "".
//
// PoolLabel sits on a clone's root object, so a returned clone finds the pool it came from.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/component.h"

namespace ss {

struct Label {
    std::optional<std::string> Name;  // template name, or the path's file name
    std::optional<std::string> Path;  // resource path, or "FromScript" for a template pool
    // The pools registered when this one was made; the next number up when a registered
    // pool already has that one (after a DestroyPool), so no two registered labels are equal.
    int Id = 0;

    // Ordinal, case-sensitive; two absent texts are equal to each other only.
    bool operator==(const Label&) const = default;
};

// Consistent with operator==: equal labels hash alike.
struct LabelHash {
    size_t operator()(const Label& label) const noexcept;
};

// No designer fields: the pool writes the label on every clone it makes, overwriting what
// a template may carry, so neither files nor cloning have anything to set here.
class PoolLabel final : public Component {
public:
    Label label;
};

}  // namespace ss

template <>
struct std::hash<ss::Label> : ss::LabelHash {};

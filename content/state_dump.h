// The world's state as JSON, for the headless runner's --dump and for tests that compare
// whole runs. Every scene object by path (depth first, in sibling order) with its own
// active flag, whether it is active in the hierarchy and its world position, and each
// component's designer fields and state fields, read from the same VisitFields
// declarations the loader uses. Templates are not part of the scene and are left out.
//
//   { "frame": 120, "time": 2.0,
//     "objects": [ { "path": "/Boxes/Box0", "active": true, "activeInHierarchy": true,
//                    "position": [x, y, z],
//                    "components": [ { "type": "Spinner", "enabled": true,
//                                      "fields": { ... }, "state": { ... } } ] } ] }
//
// References are written as absolute paths (null when empty or destroyed), templates and
// materials by name, enums by name; floats in their shortest round-trip form.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/world.h"

namespace ss::content {

nlohmann::ordered_json DumpState(World& world);
// The dump as text, indented by two spaces, ending in a newline.
std::string DumpStateText(World& world);

// "/A/B/C": the object's names from the scene root.
std::string PathOf(const GameObject& object);

}  // namespace ss::content

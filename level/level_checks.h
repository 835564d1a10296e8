// Load-time checks of the level maps, run on the built, still sleeping scene: the content
// loader refuses a scene that fails them, with the returned message at the place of the
// object that shows the fault.
#pragma once

#include <string>

#include "platform/world.h"

namespace ss {

struct MapProblem {
    std::string what;                    // empty when the scene passes
    const GameObject* object = nullptr;  // the object at fault: a map, a tagged object, the manager
};

// Every LevelManager needs at least two maps (levels cycle through all but the last), each
// listed once and none empty, and in each map an object tagged "WinCam" and one tagged
// "EndPoint" that are active whenever the map is: the level flow finds them among the
// active objects once it has shown the map.
MapProblem CheckLevelMaps(World& world);

}  // namespace ss

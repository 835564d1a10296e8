// Game code running a frame of its world: must not compile, the frame loop is the engine's.
#include "platform/world.h"

void RunOneFrame(ss::World& world) {
    world.Tick(1.0f / 60.0f);
}

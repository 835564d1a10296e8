// Reads the scene's render and UI components into the frame's draw list.
#include "app/scene_gather.h"

namespace ss {

void GatherScene(World& /*world*/, glm::ivec2 screenSize, DrawList& list) {
    list.screenSize = screenSize;
}

}  // namespace ss

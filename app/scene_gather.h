// Flattens what a world shows into a DrawList: the camera drawn last (cameras draw in
// ascending depth, each over the whole screen), mesh and skinned renderers with their
// materials, trails faded by age, world-space texts, and the UI back to front with
// canvases through a camera or in the world projected to the screen.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "app/draw_list.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ss {

// Keeps the UI service's draw items between frames, so gathering allocates nothing.
class UiGatherer {
public:
    UiGatherer() { items_.reserve(256); }
    void Gather(World& world, DrawList& list);

private:
    std::vector<UiDrawItem> items_;
};

// lineHeightPerPixel: 1 / the font's line height at the world-text glyph size, so a
// world text of size s is s metres per line.
void GatherScene(World& world, glm::ivec2 screenSize, DrawList& list, UiGatherer& ui,
                 float lineHeightPerPixel);

}  // namespace ss

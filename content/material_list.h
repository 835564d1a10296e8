// The scene's designer materials: "materials": [{ "name", "color"?, "texture"?, "transparent"? }].
// They are made first, so every template, map and scene field can name them.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render.h"
#include "platform/world.h"

namespace ss::content {

// Adds each material to the world's library and to `made` (so a refused load can take
// them back). Throws LoadFailure for a malformed entry or a name given twice.
void CreateMaterials(World& world, const std::string& file, const nlohmann::json& list,
                     std::vector<Material>& made);

// Takes back what CreateMaterials made.
void RemoveMaterials(World& world, std::vector<Material>& made);

}  // namespace ss::content

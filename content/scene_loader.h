// Builds the designer's JSON files into a world: the scene, its templates and its maps.
//
// File formats (every file states "version": 1):
//   scene.json     { "version", "physics"?, "ui"? (scene_settings.h), "materials"?
//                    (material_list.h), "maps"?: [map names], "objects": [object] }
//   templates/*    { "version", "template": object }      the template is named by its root
//   maps/*         { "version", "map": object }           a root object of the scene
// An object:
//   { "name", "tag"?, "layer"?, "active"?, "position"?, "euler"? | "rotation"?, "scale"?,
//     "components"?: [{ "type", "enabled"?, "fields"?: { name: value } }],
//     "children"?: [object] }
// or a template instance, which takes the template's objects and changes some of them:
//   { "instance": template name, any member above (they apply to the instance root),
//     "overrides"?: [{ "path", "component"?, "fields"?, "tag"?, "layer"?, "active"?,
//                      "position"?, "euler"? | "rotation"?, "scale"? }] }
// Field values follow the field's C++ type: numbers, booleans, strings, [x, y, z] vectors,
// colours as [r, g, b, a] or "#rrggbb[aa]", quaternions as [x, y, z, w] (or Euler degrees
// as [x, y, z]), enums by name, templates and materials by name, lists as arrays, structs
// as objects. An object reference is a path of names: "/A/B" from the scene root, "A/B"
// from the root of the instance (the template or map being written; for overrides, the
// instance they change), "." for that root itself; null clears it.
//
// The load is all or nothing. Everything is built asleep (scene roots inactive), every
// reference resolved and every check passed before the settings reach the services and
// the roots take their own active flags;
// on any failure what the load created is destroyed again, nothing of it ever ran, and the
// message names the file, the line and JSON pointer, the field and what was expected. No
// exception leaves the loader: running out of memory or a failing check is a refusal too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/content_files.h"
#include "content/scene_settings.h"
#include "platform/world.h"

namespace ss::content {

// What a check of the built, still sleeping scene says: nothing when the scene passes.
struct LoadRefusal {
    std::string what;
    // The object that shows the fault, when one does: the message names the file and the
    // place that describe it (for an object from a template, the instance that made it).
    const GameObject* object = nullptr;
};
using LoadCheck = std::function<LoadRefusal(World&)>;

// Templates nest, so a few small files can describe more objects than memory holds; a
// load that would make more than this is refused before it builds any, naming the chain of
// templates that grows it.
inline constexpr size_t kDefaultMaxObjects = 2'000'000;

struct LoadOptions {
    std::vector<LoadCheck> checks;
    size_t maxObjects = kDefaultMaxObjects;
};

struct LoadedContent {
    SceneSettings settings;
    std::vector<GameObject*> objects;  // the scene file's root objects, in file order
    std::vector<GameObject*> maps;     // map roots, in the scene's "maps" order
};

// Builds every file into the world, or nothing at all (see above). Meant for a fresh
// runtime; an existing world keeps what it had when the load is refused.
bool LoadContent(World& world, const ContentFiles& files, const LoadOptions& options,
                 LoadedContent& out, std::string& error);

// Reads the scene file and the templates/ and maps/ folders beside it, then loads them.
bool LoadSceneFile(World& world, const std::filesystem::path& sceneFile, const LoadOptions& options,
                   LoadedContent& out, std::string& error);

// Template files alone (tools, tests, benchmarks): all of them, or none.
bool LoadTemplates(World& world, const std::vector<ContentFile>& templates, std::string& error);

}  // namespace ss::content

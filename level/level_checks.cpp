// The level-map checks: a scene the level flow cannot play is refused before it runs.
#include "level/level_checks.h"

#include <vector>

#include "level/level_manager.h"
#include "platform/scene.h"

namespace ss {

namespace {

// Walks up to the root and puts each parent's name in front, so a "Cam" under "Map1" comes out as
// "/Map1/Cam".
std::string PathOf(const Transform& node) {
    std::string path = node.gameObject().name();
    for (const Transform* p = node.parent(); p != nullptr; p = p->parent()) {
        path = p->gameObject().name() + "/" + path;
    }
    return "/" + path;
}

// Active whenever `map` is: its own flag and those between it and the map are set.
bool ActiveWithMap(const Transform& node, const Transform& map) {
    // The loop stops before the map itself, so the map's own flag does not count: a map that is
    // hidden at load can still pass. A tagged object two levels down fails if either it or the
    // parent between is switched off.
    for (const Transform* n = &node; n != nullptr && n != &map; n = n->parent()) {
        if (!n->gameObject().activeSelf()) return false;
    }
    return true;
}

// The first object tagged `tag` in the map that is active with it; else the first tagged
// one at all (inactive), else null.
const GameObject* FindTagged(const Transform& node, const Transform& map, std::string_view tag,
                             const GameObject*& inactive) {
    // The search goes depth first, a parent before its children. An inactive match is only noted
    // and the walk goes on, so an active object found later still wins. `inactive` is shared by
    // the whole recursion and keeps the first such match for the message.
    if (node.gameObject().CompareTag(tag)) {
        if (ActiveWithMap(node, map)) return &node.gameObject();
        if (inactive == nullptr) inactive = &node.gameObject();
    }
    for (const Transform* child : node.children()) {
        if (const GameObject* found = FindTagged(*child, map, tag, inactive)) return found;
    }
    return nullptr;
}

// Stops at the first problem. Faults in the list itself point at the manager, faults inside a map
// at the map or the tagged object.
MapProblem CheckMaps(const LevelManager& manager) {
    const std::string owner = "LevelManager on \"" + PathOf(manager.transform()) + "\": ";
    const GameObject* self = &manager.gameObject();
    if (manager.maps.size() < 2) {
        return {owner + "\"maps\" lists " + std::to_string(manager.maps.size()) +
                    " level map(s); at least two are needed, because levels cycle through every "
                    "map but the last",
                self};
    }
    for (size_t k = 0; k < manager.maps.size(); ++k) {
        const GameObject* map = manager.maps[k].Get();
        const std::string entry = owner + "\"maps\"[" + std::to_string(k) + "]";
        if (map == nullptr) return {entry + " is not set", self};
        // Only earlier entries are compared, so for maps A, B, A the message names entry 2 and
        // points back to entry 0. Earlier entries are known to be set, since an unset one has
        // already returned.
        for (size_t j = 0; j < k; ++j) {
            if (manager.maps[j].Get() == map) {
                return {entry + " (\"" + map->name() + "\") is listed before as \"maps\"[" +
                            std::to_string(j) +
                            "]; showing one would hide the other, so each map is listed once",
                        self};
            }
        }
        for (const char* tag : {"WinCam", "EndPoint"}) {
            const GameObject* inactive = nullptr;
            // The walk starts at the map's own transform, so a tag on the map's root object counts
            // too.
            if (FindTagged(map->transform(), map->transform(), tag, inactive) != nullptr) continue;
            if (inactive != nullptr) {
                return {entry + " (\"" + map->name() + "\"): \"" + PathOf(inactive->transform()) +
                            "\", tagged \"" + tag +
                            "\", is inactive while its map is shown, and the level flow finds only "
                            "active ones",
                        inactive};
            }
            return {entry + " (\"" + map->name() + "\") has no object tagged \"" + tag + "\"", map};
        }
    }
    return {};
}

}  // namespace

// Managers on inactive objects are checked as well. A scene without any LevelManager passes,
// because the loop then has nothing to look at.
MapProblem CheckLevelMaps(World& world) {
    std::vector<LevelManager*> managers;
    for (Transform* root : world.roots()) {
        root->gameObject().GetComponentsInChildren(managers, /*includeInactive=*/true);
    }
    for (const LevelManager* manager : managers) {
        if (MapProblem problem = CheckMaps(*manager); !problem.what.empty()) return problem;
    }
    return {};
}

}  // namespace ss

// The level-map checks: a scene the level flow cannot play is refused before it runs.
#include "level/level_checks.h"

#include <vector>

#include "level/level_manager.h"
#include "platform/scene.h"

namespace ss {

namespace {

std::string PathOf(const Transform& node) {
    std::string path = node.gameObject().name();
    for (const Transform* p = node.parent(); p != nullptr; p = p->parent()) {
        path = p->gameObject().name() + "/" + path;
    }
    return "/" + path;
}

bool HasTag(const Transform& node, std::string_view tag) {
    if (node.gameObject().CompareTag(tag)) return true;
    for (const Transform* child : node.children()) {
        if (HasTag(*child, tag)) return true;
    }
    return false;
}

std::string CheckMaps(const LevelManager& manager) {
    const std::string owner = "LevelManager on \"" + PathOf(manager.transform()) + "\": ";
    if (manager.maps.size() < 2) {
        return owner + "\"maps\" lists " + std::to_string(manager.maps.size()) +
               " level map(s); at least two are needed, because levels cycle through every map but the last";
    }
    for (size_t k = 0; k < manager.maps.size(); ++k) {
        const GameObject* map = manager.maps[k].Get();
        const std::string entry = owner + "\"maps\"[" + std::to_string(k) + "]";
        if (map == nullptr) return entry + " is not set";
        for (const char* tag : {"WinCam", "EndPoint"}) {
            if (!HasTag(map->transform(), tag)) {
                return entry + " (\"" + map->name() + "\") has no object tagged \"" + tag + "\"";
            }
        }
    }
    return {};
}

}  // namespace

std::string CheckLevelMaps(World& world) {
    std::vector<LevelManager*> managers;
    for (Transform* root : world.roots()) {
        root->gameObject().GetComponentsInChildren(managers, /*includeInactive=*/true);
    }
    for (const LevelManager* manager : managers) {
        if (std::string problem = CheckMaps(*manager); !problem.empty()) return problem;
    }
    return {};
}

}  // namespace ss

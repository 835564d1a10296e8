// Reading the scene's materials into the world's material library.
#include "content/material_list.h"

#include <set>

#include "content/field_reader.h"
#include "content/load_failure.h"

namespace ss::content {

using nlohmann::json;

// Turns the "materials" array into library materials one entry at a time, and can take them out
// again. An entry's members are all read into locals first, because Create needs the name and
// color together; only then is the name checked and the material made. Entries before a bad one
// are already in the library when LoadFailure is thrown, so the caller has to pass the same `made`
// list to RemoveMaterials to undo them.
void CreateMaterials(World& world, const std::string& file, const json& list,
                     std::vector<Material>& made) {
    const std::string pointer = "/materials";
    if (!list.is_array())
        Fail(file, pointer, "\"materials\": expected an array, got " + DescribeJson(list));
    const FieldContext ctx{world, file, nullptr};
    MaterialLibrary& library = world.Service<Graphics>().materials();
    std::set<std::string, std::less<>> names;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        const std::string p = PointerAppend(pointer, i);
        if (!entry.is_object())
            Fail(file, p, "a material: expected an object, got " + DescribeJson(entry));
        std::string name;
        // The defaults for members that are left out: all four channels at 1, and not transparent.
        glm::vec4 color{1.0f};
        std::string texture;
        bool transparent = false;
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            const std::string& key = it.key();
            const std::string kp = PointerAppend(p, key);
            if (key == "name") {
                ReadValue(FieldTypeOf<std::string>(), &name, *it, kp, ctx,
                          "\"name\" of a material");
            } else if (key == "color") {
                ReadValue(FieldTypeOf<glm::vec4>(), &color, *it, kp, ctx,
                          "\"color\" of a material");
            } else if (key == "texture") {
                ReadValue(FieldTypeOf<std::string>(), &texture, *it, kp, ctx,
                          "\"texture\" of a material");
            } else if (key == "transparent") {
                ReadValue(FieldTypeOf<bool>(), &transparent, *it, kp, ctx,
                          "\"transparent\" of a material");
            } else {
                Fail(file, kp,
                     "unknown member \"" + key +
                         "\" of a material (allowed: name, color, texture, transparent)");
            }
        }
        if (name.empty()) Fail(file, p, "a material needs \"name\" (a non-empty string)");
        // Tested before the library, which by now holds this list's earlier entries, so a repeat
        // within the file gets the more exact message.
        if (!names.insert(name).second)
            Fail(file, PointerAppend(p, "name"), "material \"" + name + "\" is defined twice");
        if (library.Find(name))
            Fail(file, PointerAppend(p, "name"),
                 "the world already holds a material named \"" + name + "\"");
        Material m = library.Create(name, color);
        // Recorded before the remaining properties are set, so a failure in those calls still
        // leaves the material where RemoveMaterials finds it.
        made.push_back(m);
        m.texture(texture);
        m.transparent(transparent);
    }
}

void RemoveMaterials(World& world, std::vector<Material>& made) {
    // With nothing made, the graphics service is not asked for at all. The list is cleared at the
    // end, so a second call does nothing.
    if (made.empty()) return;
    MaterialLibrary& library = world.Service<Graphics>().materials();
    for (Material& m : made) library.Remove(m);
    made.clear();
}

}  // namespace ss::content

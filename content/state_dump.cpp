// Writing the world's objects and their fields as JSON.
#include "content/state_dump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace ss::content {

using json = nlohmann::ordered_json;

namespace {

// 0.1f prints as 0.1, not as the double 0.10000000149011612.
json FloatJson(float f) {
    // JSON has no NaN or infinity, and the library would write them all as null. As strings they
    // stay distinct in a dump.
    if (!std::isfinite(f)) return std::isnan(f) ? json("nan") : json(f > 0 ? "inf" : "-inf");
    char buffer[32];
    // to_chars gives the shortest text that reads back as the same float but adds no terminator,
    // which strtod needs. That text is well under 32 characters, so there is room for it.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), f);
    *end = '\0';
    return json(std::strtod(buffer, nullptr));
}

// Reads N floats in a row from v, so N must not exceed what the caller's vector holds.
template <int N>
json VectorJson(const float* v) {
    json out = json::array();
    for (int i = 0; i < N; ++i) out.push_back(FloatJson(v[i]));
    return out;
}

// typeid of the reference gives the component's real class, not Component. A type without a
// registered name falls back to the typeid text, which differs between platforms.
std::string ComponentTypeName(const World& world, const Component& c) {
    const ComponentTypes::Entry* entry = world.componentTypes().Find(typeid(c));
    return entry != nullptr && !entry->name.empty() ? entry->name : typeid(c).name();
}

// Declared ahead because the two recurse: FieldDumper calls ValueJson for each field, and
// ValueJson makes a FieldDumper for a struct.
json ValueJson(const FieldType& type, void* value);

class FieldDumper final : public FieldVisitor {
public:
    // The ordered JSON type keeps keys as they were first inserted, so the output follows the
    // order of the VisitFields declarations.
    void Visit(const FieldInfo& field, void* value) override {
        (field.state ? state : fields)[field.name] = ValueJson(field.type, value);
    }
    json fields = json::object();
    json state = json::object();
};

// The kind is the sole guide to what value points at, so each cast must match the C++ type behind
// that kind. A kind without a case comes out as null.
json ValueJson(const FieldType& type, void* value) {
    switch (type.kind) {
        case FieldKind::Bool:
            return *static_cast<bool*>(value);
        case FieldKind::Int:
            return *static_cast<int*>(value);
        case FieldKind::Float:
            return FloatJson(*static_cast<float*>(value));
        case FieldKind::String:
            return *static_cast<std::string*>(value);
        case FieldKind::Vec2:
            return VectorJson<2>(&static_cast<glm::vec2*>(value)->x);
        case FieldKind::Vec3:
            return VectorJson<3>(&static_cast<glm::vec3*>(value)->x);
        case FieldKind::Vec4:
            return VectorJson<4>(&static_cast<glm::vec4*>(value)->x);
        case FieldKind::Quat: {
            // Copied by member name, so the order is x, y, z, w whatever glm's layout in memory.
            // The identity comes out as [0, 0, 0, 1].
            const glm::quat q = *static_cast<glm::quat*>(value);
            const float xyzw[4] = {q.x, q.y, q.z, q.w};
            return VectorJson<4>(xyzw);
        }
        case FieldKind::Enum: {
            // When two names share a value the first is written; a value without a name is written
            // as its number.
            const int v = type.getEnum(value);
            for (size_t i = 0; i < type.enumCount; ++i) {
                if (type.enumNames[i].value == v) return type.enumNames[i].name;
            }
            return v;
        }
        case FieldKind::Reference: {
            const Object* target = type.getRef(value);
            if (target == nullptr) return nullptr;
            // A target is either a GameObject or a Component. A component is written as its
            // object's path, so references to two components of one object look alike.
            const auto* object = dynamic_cast<const GameObject*>(target);
            if (object == nullptr) object = &dynamic_cast<const Component*>(target)->gameObject();
            return PathOf(*object);
        }
        case FieldKind::Asset: {
            std::string name = type.assetName(value);
            return name.empty() ? json(nullptr) : json(std::move(name));
        }
        case FieldKind::List: {
            json out = json::array();
            for (size_t i = 0, n = type.size(value); i < n; ++i)
                out.push_back(ValueJson(*type.element, type.at(value, i)));
            return out;
        }
        case FieldKind::Struct: {
            // A fresh dumper keeps the struct's members apart from the outer ones. Just its fields
            // are returned, so members marked as state do not appear.
            FieldDumper dumper;
            type.visit(value, dumper);
            return dumper.fields;
        }
    }
    return nullptr;
}

// Adds the object to out before its children, all into one flat array, so a parent precedes its
// descendants and the path alone shows the nesting.
void DumpObject(World& world, GameObject& object, json& out) {
    const glm::vec3 position = object.transform().position();
    json entry{{"path", PathOf(object)},
               {"active", object.activeSelf()},
               {"activeInHierarchy", object.activeInHierarchy()},
               {"position", VectorJson<3>(&position.x)}};
    json components = json::array();
    for (const auto& c : object.components()) {
        FieldDumper dumper;
        c->VisitFields(dumper);
        components.push_back(json{{"type", ComponentTypeName(world, *c)},
                                  {"enabled", c->enabled()},
                                  {"fields", std::move(dumper.fields)},
                                  {"state", std::move(dumper.state)}});
    }
    entry["components"] = std::move(components);
    out.push_back(std::move(entry));
    for (Transform* child : object.transform().children())
        DumpObject(world, child->gameObject(), out);
}

}  // namespace

// Walks up to the root and puts each name in front: "/C", then "/B/C", then "/A/B/C". Siblings
// with the same name share a path.
std::string PathOf(const GameObject& object) {
    std::string path;
    for (const Transform* node = &object.transform(); node != nullptr; node = node->parent()) {
        path.insert(0, "/" + node->gameObject().name());
    }
    return path;
}

json DumpState(World& world) {
    json objects = json::array();
    for (Transform* root : world.roots()) DumpObject(world, root->gameObject(), objects);
    return json{{"frame", world.frameCount()},
                {"time", world.time().time()},
                {"objects", std::move(objects)}};
}

// Text is checked for UTF-8 when it is serialized, not when DumpState stores it, so the replace
// handler belongs here. Other non-ASCII characters are written as they are.
std::string DumpStateText(World& world) {
    // Names set by code need not be valid UTF-8; a dump must never throw over one.
    return DumpState(world).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace ss::content

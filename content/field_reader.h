// JSON values into designer fields, directed by the fields' own declarations (VisitFields).
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/world.h"

namespace ss::content {

// References can only be resolved once every object of the load exists, so fields are set
// in two passes over the same JSON: values first, then whatever holds a reference.
enum class FieldPhase { Values, References };

struct FieldContext {
    World& world;
    const std::string& file;
    GameObject* root;  // relative paths start here
};

// The object a reference path names: "/A/B" from the scene root, "A/B" below ctx.root,
// "." or "" for ctx.root itself. Null when nothing is there.
GameObject* ResolvePath(const FieldContext& ctx, std::string_view path);

// Sets the component's fields from a "fields" object. The Values pass refuses unknown and
// state-only names and sets every field that holds no reference; the References pass sets
// the rest. Throws LoadFailure with the pointer of the offending value.
void ReadComponentFields(Component& component, std::string_view typeName, const nlohmann::json& fields,
                         const std::string& pointer, const FieldContext& ctx, FieldPhase phase);

// Reads one value of the given type (used for placement members too).
void ReadValue(const FieldType& type, void* value, const nlohmann::json& json, const std::string& pointer,
               const FieldContext& ctx, std::string_view what);

// A value of a plain type read the same way (placement, flags, settings).
template <class T>
T ReadAs(const nlohmann::json& json, const std::string& pointer, const FieldContext& ctx, std::string_view what) {
    T value{};
    ReadValue(FieldTypeOf<T>(), &value, json, pointer, ctx, what);
    return value;
}

// "string \"fast\"", "number 2.5", "an array of 3", ... for messages.
std::string DescribeJson(const nlohmann::json& json);

}  // namespace ss::content

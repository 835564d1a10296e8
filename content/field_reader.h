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

// What a reference path names: "/A/B" from the scene root, "A/B" below ctx.root, "." or ""
// for ctx.root itself. Siblings may share a name, so a path can name several objects; a
// reference needs exactly one.
struct PathMatch {
    GameObject* object = nullptr;  // the first object named
    size_t count = 0;              // how many the path names
};
PathMatch MatchPath(const FieldContext& ctx, std::string_view path);

// "no object at ... <where>" or "... names 2 objects <where> ..." for a match that is not
// exactly one; `where` is the caller's ("below \"Gun\"").
std::string PathProblem(const PathMatch& match, std::string_view path, std::string_view where);

// Sets the component's fields from a "fields" object. The Values pass refuses unknown and
// state-only names and sets every field that holds no reference; the References pass sets
// the rest. Throws LoadFailure with the pointer of the offending value.
void ReadComponentFields(Component& component, std::string_view typeName,
                         const nlohmann::json& fields, const std::string& pointer,
                         const FieldContext& ctx, FieldPhase phase);

// Reads one value of the given type (used for placement members too).
void ReadValue(const FieldType& type, void* value, const nlohmann::json& json,
               const std::string& pointer, const FieldContext& ctx, std::string_view what);

// A value of a plain type read the same way (placement, flags, settings).
template <class T>
T ReadAs(const nlohmann::json& json, const std::string& pointer, const FieldContext& ctx,
         std::string_view what) {
    T value{};
    ReadValue(FieldTypeOf<T>(), &value, json, pointer, ctx, what);
    return value;
}

// "string \"fast\"", "number 2.5", "an array of 3", ... for messages.
std::string DescribeJson(const nlohmann::json& json);

}  // namespace ss::content

// Type-directed reading of designer fields. Every refusal names the value's JSON pointer,
// the field and what its type expects.
#include "content/field_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "content/load_failure.h"

namespace ss::content {

using nlohmann::json;

// Builds a JSON pointer step by step. Inside a token '~' becomes "~0" and '/' becomes "~1", so
// that a key holding a slash is not taken for two steps: "a/b~c" appended to "/x" gives
// "/x/a~1b~0c". Going character by character keeps the '~' of a written escape from being escaped
// again.
std::string PointerAppend(const std::string& pointer, std::string_view token) {
    std::string out = pointer;
    out.push_back('/');
    for (char c : token) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string OneLine(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (const char c : message) {
        // Where char is signed, bytes from 0x80 up are negative and would fall below 0x20 in the
        // test; the cast prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

// Digits need no escaping, so an index is appended as it is.
std::string PointerAppend(const std::string& pointer, size_t index) {
    return pointer + "/" + std::to_string(index);
}

// Says what a refused value was, in a few words. Strings over 40 bytes are cut and marked with
// dots, and arrays and objects are only named, so a large value cannot flood the message.
std::string DescribeJson(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case json::value_t::string: {
            std::string s = j.get<std::string>();
            if (s.size() > 40) s = s.substr(0, 40) + "...";
            return "string \"" + s + "\"";
        }
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "number " + j.dump();
        case json::value_t::array:
            return "an array of " + std::to_string(j.size());
        case json::value_t::object:
            return "an object";
        default:
            return "a value of another kind";
    }
}

namespace {

// Does not return, and the readers rely on it: they call it without a return statement and go on
// as if the test had passed.
[[noreturn]] void Expected(const FieldContext& ctx, const std::string& pointer,
                           std::string_view what, const std::string& expected, const json& got) {
    Fail(ctx.file, pointer,
         std::string(what) + ": expected " + expected + ", got " + DescribeJson(got));
}

// Fields whose value (or a part of it) is a reference wait for the References pass.
bool HoldsReference(const FieldType& type) {
    // Sorts a field into one of the two passes. A list follows its element type, so a list of
    // lists of references waits, as does a list of structs, while a list of numbers is read with
    // the plain values.
    switch (type.kind) {
        case FieldKind::Reference:
        case FieldKind::Struct:
            return true;  // a struct may hold one; its reading waits too
        case FieldKind::List:
            return HoldsReference(*type.element);
        default:
            return false;
    }
}

std::string NameList(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The caller words the expectation for a value that is no number; a number out of range gets its
// own wording.
float ReadFloat(const json& j, const std::string& pointer, const FieldContext& ctx,
                std::string_view what, const char* expected) {
    if (!j.is_number()) Expected(ctx, pointer, what, expected, j);
    const double d = j.get<double>();
    // The range is tested on the double, before narrowing, because converting an unrepresentable
    // value to float is undefined. 1e39 is a finite double but exceeds the largest float, about
    // 3.4e38, and is refused.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        Expected(ctx, pointer, what, "a number within float range", j);
    }
    return static_cast<float>(d);
}

// The size must match exactly, so neither missing nor surplus numbers slip through. Each element
// is read under its own pointer, so a bad second number of "/pos" is reported at "/pos/1".
template <int N>
glm::vec<N, float> ReadVector(const json& j, const std::string& pointer, const FieldContext& ctx,
                              std::string_view what, const std::string& expected) {
    if (!j.is_array() || j.size() != N) Expected(ctx, pointer, what, expected, j);
    glm::vec<N, float> v{};
    for (int i = 0; i < N; ++i) {
        const size_t index = static_cast<size_t>(i);
        v[i] = ReadFloat(j[index], PointerAppend(pointer, index), ctx, what, "a number");
    }
    return v;
}

// Takes "#rrggbb" or "#rrggbbaa" in either letter case and writes out only on success. "#ff8000"
// gives 255/255 = 1, 128/255 = about 0.502 and 0; alpha keeps its preset 1 because no fourth pair
// is read.
bool ParseHexColour(std::string_view s, glm::vec4& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s.front() != '#') return false;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Pair i starts at character 1 + 2i, after the '#'. Seven characters give i = 0 to 2, nine
    // give i = 0 to 3, which just fills channels.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        unsigned value = 0;
        for (size_t k = 1 + i * 2; k < 3 + i * 2; ++k) {
            const char c = s[k];
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            value = value * 16 + digit;
        }
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// Reads the members of a struct, or of a component in one pass.
class MemberReader final : public FieldVisitor {
public:
    // Keeps references to the object, the pointer and the context, so all three must outlive the
    // reader. A null phase means that every member is read in a single pass.
    MemberReader(const json& object, const std::string& pointer, const FieldContext& ctx,
                 std::string owner, const FieldPhase* phase)
        : object_(object), pointer_(pointer), ctx_(ctx), owner_(std::move(owner)), phase_(phase) {}

    // Called once per field by VisitFields. A field the file does not mention keeps the value it
    // already has, so defaults set in code survive.
    void Visit(const FieldInfo& field, void* value) override {
        // Noted before the presence and phase tests, so that CheckUnknown also knows fields that
        // are absent or wait for the other pass.
        if (!field.state) known_.push_back(field.name);
        auto it = object_.find(field.name);
        if (it == object_.end()) return;
        const std::string pointer = PointerAppend(pointer_, field.name);
        const std::string what = "field \"" + std::string(field.name) + "\" of " + owner_;
        // Tested ahead of the phase, so a state field in the file is refused in whichever pass
        // meets it first.
        if (field.state) {
            Fail(ctx_.file, pointer, what + " is runtime state, not a designer value");
        }
        // Skips a field that belongs to the other pass. A float in the References pass compares
        // true with false and is skipped; in the Values pass it compares false with false and is
        // read. A reference goes the other way round.
        if (phase_ != nullptr && (*phase_ == FieldPhase::References) != HoldsReference(field.type))
            return;
        ReadValue(field.type, value, *it, pointer, ctx_, what);
    }

    // Refuses members that name no field (state fields were refused as they were met).
    void CheckUnknown() const {
        // Meaningful only after the visit has filled known_; before that every member would count
        // as unknown. The first stray member ends the load of the value, with the accepted names
        // listed in the message.
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            const std::string& key = it.key();
            if (std::any_of(known_.begin(), known_.end(),
                            [&](const char* name) { return key == name; }))
                continue;
            std::string names;
            for (const char* name : known_)
                names += (names.empty() ? "" : ", ") + std::string(name);
            Fail(ctx_.file, PointerAppend(pointer_, key),
                 "unknown field \"" + key + "\" of " + owner_ +
                     " (its fields: " + (names.empty() ? "none" : names) + ")");
        }
    }

private:
    const json& object_;
    const std::string& pointer_;
    const FieldContext& ctx_;
    std::string owner_;
    const FieldPhase* phase_;
    std::vector<const char*> known_;  // designer field names; they are string literals
};

// Matches the exact spelling, letter case included; the number behind a name is not accepted in
// its place. The list of names is built first because both refusals quote it.
void ReadEnum(const FieldType& type, void* value, const json& j, const std::string& pointer,
              const FieldContext& ctx, std::string_view what) {
    std::vector<std::string> names;
    for (size_t i = 0; i < type.enumCount; ++i) names.emplace_back(type.enumNames[i].name);
    const std::string expected = "one of " + NameList(names);
    if (!j.is_string()) Expected(ctx, pointer, what, expected, j);
    const auto& name = j.get_ref<const std::string&>();
    for (size_t i = 0; i < type.enumCount; ++i) {
        if (name == type.enumNames[i].name) {
            type.setEnum(value, type.enumNames[i].value);
            return;
        }
    }
    Expected(ctx, pointer, what, expected, j);
}

// Null clears the reference. A path must lead to exactly one object, and setRef then decides
// whether that object carries what the reference holds; each of these failures has its own
// message.
void ReadReference(const FieldType& type, void* value, const json& j, const std::string& pointer,
                   const FieldContext& ctx, std::string_view what) {
    if (j.is_null()) {
        type.setRef(value, nullptr);
        return;
    }
    if (!j.is_string())
        Expected(ctx, pointer, what, "an object path such as \"/Canvas/Money\" or null", j);
    const auto& path = j.get_ref<const std::string&>();
    const PathMatch match = MatchPath(ctx, path);
    if (match.count != 1) {
        // Follows the same rule as MatchPath: an absolute path, or one without a root to start
        // from, is searched from the scene's roots, and the message has to name the place that was
        // really searched.
        const bool absolute = !path.empty() && path.front() == '/';
        const std::string where = absolute || ctx.root == nullptr
                                      ? std::string("in the scene")
                                      : "below \"" + ctx.root->name() + "\"";
        Fail(ctx.file, pointer, std::string(what) + ": " + PathProblem(match, path, where));
    }
    GameObject* target = match.object;
    if (!type.setRef(value, target)) {
        Fail(ctx.file, pointer,
             std::string(what) + ": \"" + path +
                 "\" has no component of the kind this reference holds");
    }
}

// Null goes to setAsset as an empty name and its result is not looked at, so null is not refused
// here; a written name that setAsset turns down is.
void ReadAsset(const FieldType& type, void* value, const json& j, const std::string& pointer,
               const FieldContext& ctx, std::string_view what) {
    const std::string kind = type.assetKind;
    if (j.is_null()) {
        type.setAsset(value, ctx.world, "");
        return;
    }
    if (!j.is_string()) Expected(ctx, pointer, what, "a " + kind + " name or null", j);
    const auto& name = j.get_ref<const std::string&>();
    if (!type.setAsset(value, ctx.world, name)) {
        Fail(ctx.file, pointer,
             std::string(what) + ": there is no " + kind + " named \"" + name + "\"");
    }
}

}  // namespace

// Walks the path name by name. A leading '/' starts at the scene's roots; otherwise the walk
// starts below ctx.root, or at the scene's roots when there is none. An empty path or "." means
// ctx.root itself and matches nothing without one.
PathMatch MatchPath(const FieldContext& ctx, std::string_view path) {
    const bool absolute = !path.empty() && path.front() == '/';
    if (!absolute && (path.empty() || path == "."))
        return ctx.root != nullptr ? PathMatch{ctx.root, 1} : PathMatch{};
    if (absolute) path.remove_prefix(1);
    // Every object the path so far names: one walk with all of them, so a repeated name
    // anywhere along the path shows as more than one match at its end.
    std::vector<Transform*> current;
    // Holds the matches of the step being taken. With two roots named A, each with one child B,
    // "/A/B" goes from {A, A} to {B, B} and ends with a count of 2.
    std::vector<Transform*> next;
    const bool fromScene = absolute || ctx.root == nullptr;
    if (!fromScene) current.push_back(&ctx.root->transform());
    bool first = true;
    while (true) {
        const size_t slash = path.find('/');
        // At the last step slash is npos and substr gives the whole remainder. A trailing slash
        // leaves an empty last name, which is compared like any other.
        const std::string_view name = path.substr(0, slash);
        next.clear();
        // Only the first step of a scene search looks among the roots; later steps, and all steps
        // below ctx.root, look among the children of the objects matched so far.
        if (first && fromScene) {
            for (Transform* root : ctx.world.roots()) {
                if (root->gameObject().name() == name) next.push_back(root);
            }
        } else {
            for (const Transform* node : current) {
                for (Transform* child : node->children()) {
                    if (child->gameObject().name() == name) next.push_back(child);
                }
            }
        }
        first = false;
        current.swap(next);
        // An empty set stays empty however much path is left, so the walk can stop early;
        // otherwise it ends with the last name.
        if (current.empty() || slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    if (current.empty()) return {};
    // The first match is returned even when there are several, so a caller has to check the count
    // before using the object.
    return {&current.front()->gameObject(), current.size()};
}

// Words a failed match, so it is meant for a count other than 1. The place is a ready phrase put
// at the end or in the middle: "/A/B" found twice gives "/A/B" names 2 objects in the scene, then
// the reason.
std::string PathProblem(const PathMatch& match, std::string_view path, std::string_view where) {
    const std::string quoted = "\"" + std::string(path) + "\"";
    if (match.count == 0) return "no object at " + quoted + " " + std::string(where);
    return quoted + " names " + std::to_string(match.count) + " objects " + std::string(where) +
           " (sibling names repeat along it); a reference needs exactly one";
}

// The value must point to an object of exactly the type that type.kind names, since the casts
// below cannot check it. A refusal does not undo what was written before it, such as the earlier
// elements of a list.
void ReadValue(const FieldType& type, void* value, const json& j, const std::string& pointer,
               const FieldContext& ctx, std::string_view what) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) Expected(ctx, pointer, what, "true or false", j);
            *static_cast<bool*>(value) = j.get<bool>();
            return;
        case FieldKind::Int: {
            // A number written with a fraction point still counts when it is whole: 3.0 is read as
            // 3, while 3.5 is refused.
            const bool integral =
                j.is_number_integer() ||
                (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>());
            if (!integral) Expected(ctx, pointer, what, "a whole number", j);
            const double d = j.get<double>();
            // A double holds every 32-bit integer exactly, so the comparison is exact and the cast
            // after it is defined; 2147483648 is refused.
            if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
                Expected(ctx, pointer, what, "a whole number within 32 bits", j);
            }
            *static_cast<int*>(value) = static_cast<int>(d);
            return;
        }
        case FieldKind::Float:
            *static_cast<float*>(value) = ReadFloat(j, pointer, ctx, what, "a number");
            return;
        case FieldKind::String:
            if (!j.is_string()) Expected(ctx, pointer, what, "a string", j);
            *static_cast<std::string*>(value) = j.get<std::string>();
            return;
        case FieldKind::Vec2:
            *static_cast<glm::vec2*>(value) = ReadVector<2>(j, pointer, ctx, what, "[x, y]");
            return;
        case FieldKind::Vec3:
            *static_cast<glm::vec3*>(value) = ReadVector<3>(j, pointer, ctx, what, "[x, y, z]");
            return;
        case FieldKind::Vec4: {
            glm::vec4 colour;
            // A string that is no colour falls through to ReadVector, which refuses it as not
            // being an array, with a message that names both accepted forms.
            if (j.is_string() && ParseHexColour(j.get_ref<const std::string&>(), colour)) {
                *static_cast<glm::vec4*>(value) = colour;
                return;
            }
            *static_cast<glm::vec4*>(value) = ReadVector<4>(
                j, pointer, ctx, what, "[x, y, z, w] or a colour \"#rrggbb\" / \"#rrggbbaa\"");
            return;
        }
        case FieldKind::Quat: {
            const char* expected = "a quaternion [x, y, z, w] or Euler degrees [x, y, z]";
            // The length alone decides: three numbers are Euler degrees, and everything else has
            // to pass as a quaternion of four.
            if (j.is_array() && j.size() == 3) {
                *static_cast<glm::quat*>(value) =
                    QuatFromEuler(ReadVector<3>(j, pointer, ctx, what, expected));
                return;
            }
            const glm::vec4 q = ReadVector<4>(j, pointer, ctx, what, expected);
            // A zero quaternion has no direction to normalise. Others may have any length: [0, 0,
            // 0, 2] becomes the identity. The file puts w last while the glm constructor takes it
            // first, hence the reordering below.
            if (glm::length(q) < 1e-6f)
                Expected(ctx, pointer, what, "a quaternion of non-zero length", j);
            *static_cast<glm::quat*>(value) = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
            return;
        }
        case FieldKind::Enum:
            ReadEnum(type, value, j, pointer, ctx, what);
            return;
        case FieldKind::Reference:
            ReadReference(type, value, j, pointer, ctx, what);
            return;
        case FieldKind::Asset:
            ReadAsset(type, value, j, pointer, ctx, what);
            return;
        case FieldKind::List: {
            if (!j.is_array()) Expected(ctx, pointer, what, "an array (list of values)", j);
            // The list takes the array's size before its elements are read, so at() has a slot for
            // each index; an empty array gives an empty list.
            type.resize(value, j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                // The field's description stays the same for all elements, so it is the index in
                // the pointer that tells which one was refused.
                ReadValue(*type.element, type.at(value, i), j[i], PointerAppend(pointer, i), ctx,
                          what);
            }
            return;
        }
        case FieldKind::Struct: {
            if (!j.is_object()) Expected(ctx, pointer, what, "an object of named fields", j);
            // No phase is passed: HoldsReference has already put the whole struct off to the
            // References pass, and filtering its members again would skip the plain ones there.
            // The description becomes the owner, so messages read as a field of a field.
            MemberReader reader(j, pointer, ctx, std::string(what), nullptr);
            type.visit(value, reader);
            reader.CheckUnknown();
            return;
        }
    }
}

// Meant to run once per phase on the same component and JSON object; each run builds a new reader
// and visits all fields, but reads only those of its phase.
void ReadComponentFields(Component& component, std::string_view typeName, const json& fields,
                         const std::string& pointer, const FieldContext& ctx, FieldPhase phase) {
    if (!fields.is_object()) {
        Fail(ctx.file, pointer,
             "fields of " + std::string(typeName) + ": expected an object, got " +
                 DescribeJson(fields));
    }
    MemberReader reader(fields, pointer, ctx, std::string(typeName), &phase);
    component.VisitFields(reader);
    // One check is enough, as known_ lists the fields of both phases after either visit. Doing it
    // with the values reports a misspelt name before any reference is looked up.
    if (phase == FieldPhase::Values) reader.CheckUnknown();
}

}  // namespace ss::content

// Designer and state fields, declared once per component type.
//
// A component lists its fields in VisitFields(FieldVisitor&). That single declaration is
// read by template cloning (copy designer values, remap references into the clone), by the
// content loader (set designer values from JSON) and by the state dump (write everything).
//
//     void VisitFields(FieldVisitor& v) override {
//         v("speed", speed);            // designer value
//         v("target", target);          // Ref<...>: an object path in files
//         v.State("timer", timer_);     // runtime state: dumped, never loaded or cloned
//     }
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/ref.h"

namespace ss {

class World;
class Object;
class FieldVisitor;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Enum,
    Reference,
    Asset,
    List,
    Struct
};

struct EnumName {
    const char* name;
    int value;
};

// Type-erased description of one field's C++ type. One static instance per type.
struct FieldType {
    FieldKind kind;
    const char* typeName;  // for messages: "float", "reference to Solider", "list of float"
    void (*copy)(void* dst, const void* src);

    // Enum
    const EnumName* enumNames = nullptr;
    size_t enumCount = 0;
    int (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, int) = nullptr;

    // Reference: what the field points at (a scene object or a component, or null) and
    // assignment from one; assignment fails (false) when the object is of another kind.
    const Object* (*getRef)(const void*) = nullptr;
    bool (*setRef)(void*, Object*) = nullptr;

    // Asset (templates, materials): referenced by name.
    const char* assetKind = nullptr;
    std::string (*assetName)(const void*) = nullptr;
    bool (*setAsset)(void*, World&, std::string_view) = nullptr;

    // List
    const FieldType* element = nullptr;
    size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, size_t) = nullptr;
    void* (*at)(void*, size_t) = nullptr;

    // Struct
    void (*visit)(void*, FieldVisitor&) = nullptr;
};

struct FieldInfo {
    const char* name;
    const FieldType& type;
    bool state;  // runtime state: not loaded, not cloned, but dumped
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const FieldInfo& field, void* value) = 0;

    template <class T>
    void operator()(const char* name, T& value);
    template <class T>
    void State(const char* name, T& value);
};

// ---- type traits -----------------------------------------------------------------------

// Enums opt in with a free function found by argument-dependent lookup:
//     inline std::span<const EnumName> EnumNamesOf(GunType) { return kGunTypeNames; }
// Asset handles opt in with static AssetKind(), a member assetName() and a static
// Resolve(World&, std::string_view, T&) -> bool.

namespace detail {

template <class T>
void CopyAs(void* dst, const void* src) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

template <class T>
concept HasVisitFields = requires(T& t, FieldVisitor& v) {
    t.VisitFields(v);
};

template <class T>
concept IsAssetHandle = requires(T& t, World& w, std::string_view s) {
    { T::AssetKind() } -> std::convertible_to<const char*>;
    { t.assetName() } -> std::convertible_to<std::string>;
    { T::Resolve(w, s, t) } -> std::convertible_to<bool>;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

// Assigns a scene object or component to a Ref<T> field, converting between an object, its
// node and its components the way a designer expects.
template <class T>
bool AssignRef(Ref<T>& ref, Object* object);

const char* ReferenceTypeName(const char* target);

}  // namespace detail

template <class T>
const FieldType& FieldTypeOf();

namespace detail {

template <class T>
FieldType MakeFieldType() {
    FieldType t{FieldKind::Bool, "", &CopyAs<T>};
    if constexpr (std::is_same_v<T, bool>) {
        t.kind = FieldKind::Bool, t.typeName = "bool";
    } else if constexpr (std::is_same_v<T, int>) {
        t.kind = FieldKind::Int, t.typeName = "int";
    } else if constexpr (std::is_same_v<T, float>) {
        t.kind = FieldKind::Float, t.typeName = "float";
    } else if constexpr (std::is_same_v<T, std::string>) {
        t.kind = FieldKind::String, t.typeName = "string";
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        t.kind = FieldKind::Vec2, t.typeName = "2-vector";
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        t.kind = FieldKind::Vec3, t.typeName = "3-vector";
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        t.kind = FieldKind::Vec4, t.typeName = "4-vector or colour";
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        t.kind = FieldKind::Quat, t.typeName = "quaternion";
    } else if constexpr (std::is_enum_v<T>) {
        auto names = EnumNamesOf(T{});
        t.kind = FieldKind::Enum, t.typeName = "enum name";
        t.enumNames = names.data();
        t.enumCount = names.size();
        t.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); };
        t.setEnum = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
    } else if constexpr (IsRef<T>::value) {
        t.kind = FieldKind::Reference, t.typeName = "object reference";
        t.getRef = [](const void* p) -> const Object* {
            auto* target = static_cast<const T*>(p)->Get();
            return target != nullptr ? IdentityOf(target) : nullptr;
        };
        t.setRef = [](void* p, Object* o) { return AssignRef(*static_cast<T*>(p), o); };
    } else if constexpr (IsAssetHandle<T>) {
        t.kind = FieldKind::Asset, t.typeName = T::AssetKind();
        t.assetKind = T::AssetKind();
        t.assetName = [](const void* p) -> std::string {
            return std::string(static_cast<const T*>(p)->assetName());
        };
        t.setAsset = [](void* p, World& w, std::string_view name) {
            return T::Resolve(w, name, *static_cast<T*>(p));
        };
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        t.kind = FieldKind::List, t.typeName = "list";
        t.element = &FieldTypeOf<E>();
        t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        t.resize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
        t.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (HasVisitFields<T>) {
        t.kind = FieldKind::Struct, t.typeName = "object";
        t.visit = [](void* p, FieldVisitor& v) { static_cast<T*>(p)->VisitFields(v); };
    } else {
        static_assert(sizeof(T) == 0, "this type cannot be a designer field");
    }
    return t;
}

}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
    static const FieldType type = detail::MakeFieldType<T>();
    return type;
}

template <class T>
void FieldVisitor::operator()(const char* name, T& value) {
    Visit(FieldInfo{name, FieldTypeOf<T>(), false}, &value);
}

template <class T>
void FieldVisitor::State(const char* name, T& value) {
    Visit(FieldInfo{name, FieldTypeOf<T>(), true}, &value);
}

}  // namespace ss

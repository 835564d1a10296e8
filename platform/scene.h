// Scene objects and their nodes.
//
// Space is left-handed: +X right, +Y up, +Z forward; metres and degrees. Euler angles
// (x, y, z) rotate z about Z, then x about X, then y about Y (q = qY * qX * qZ) and read
// back in [0, 360). A node's world placement is its parent's world matrix times its own
// translation, rotation and scale.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"
#include "platform/ref.h"

namespace ss {

enum class Space { Self, World };

// Euler conversions in the game's convention.
glm::quat QuatFromEuler(glm::vec3 degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);  // each angle in [0, 360)

class Transform {
public:
    GameObject& gameObject() const { return *owner_; }

    // Placement.
    glm::vec3 localPosition() const { return localPosition_; }
    void localPosition(glm::vec3 p);
    glm::quat localRotation() const { return localRotation_; }
    void localRotation(const glm::quat& q);
    glm::vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
    void localEulerAngles(glm::vec3 degrees) { localRotation(QuatFromEuler(degrees)); }
    glm::vec3 localScale() const { return localScale_; }
    void localScale(glm::vec3 s);

    glm::vec3 position() const;
    void position(glm::vec3 p);
    glm::quat rotation() const;
    void rotation(const glm::quat& q);
    glm::vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void eulerAngles(glm::vec3 degrees) { rotation(QuatFromEuler(degrees)); }
    // The world scale along the node's own axes, read from its world matrix: a node turned
    // under a non-uniformly scaled parent reports the scale it is drawn with.
    glm::vec3 lossyScale() const;
    void SetPositionAndRotation(glm::vec3 p, const glm::quat& q);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 TransformPoint(glm::vec3 p) const;
    glm::vec3 InverseTransformPoint(glm::vec3 p) const;
    glm::vec3 TransformDirection(glm::vec3 d) const { return rotation() * d; }
    glm::vec3 InverseTransformDirection(glm::vec3 d) const;

    // Self space moves by worldRotation * v (unscaled); world space adds v.
    void Translate(glm::vec3 v, Space relativeTo = Space::Self);
    void Rotate(glm::vec3 eulerDegrees, Space relativeTo = Space::Self);
    // Turns +Z toward the target with the given up.
    void LookAt(glm::vec3 target, glm::vec3 worldUp = glm::vec3(0, 1, 0));
    void LookAt(const Transform& target, glm::vec3 worldUp = glm::vec3(0, 1, 0)) {
        LookAt(target.position(), worldUp);
    }

    // Hierarchy. Re-parenting appends the node as the last child of its new parent.
    Transform* parent() const { return parent_; }
    Transform& root();
    // keepWorld: keep the world placement (default), else keep the local one.
    void SetParent(Transform* newParent, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    Transform& GetChild(size_t index) const { return *children_[index]; }
    std::span<Transform* const> children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'. Null when absent.
    Transform* Find(std::string_view path) const;
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too

private:
    friend class GameObject;
    friend class World;
    explicit Transform(GameObject* owner) : owner_(owner) {}
    void MarkDirty();
    void Recompute() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    // The one scale of every axis when this node and its parents scale each uniformly (the
    // world matrix is then a turn times this); NaN when one of them does not.
    mutable float worldUniformScale_ = 1.0f;
    mutable bool dirty_ = true;
};

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void name(std::string value) { name_ = std::move(value); }
    const std::string& tag() const { return tag_; }
    void tag(std::string value) { tag_ = std::move(value); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void layer(int value);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // Part of a template asset: never runs, never found.
    bool isTemplate() const { return isTemplate_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Adds a component. On an object active in the hierarchy it wakes at once.
    template <class T>
    T* AddComponent() {
        std::unique_ptr<Component> component = ComponentHooks::Create<T>();
        T* raw = static_cast<T*>(component.get());
        Attach(std::move(component), typeid(T), &ComponentHooks::Create<T>);
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* found = As<T>(*c)) return found;
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (auto* found = As<T>(*c)) out.push_back(found);
        }
    }
    // Depth first from this object; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // This object, then its parents.
    template <class T>
    T* GetComponentInParent() const;

    std::span<const std::unique_ptr<Component>> components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    using Factory = std::unique_ptr<Component> (*)();

    // The component as a T, or null. A final T is only ever the component's own type, so
    // comparing that type answers as the cast would, without the cast's walk through the
    // class hierarchy (components are looked up every frame: pools, hits, layout).
    template <class T>
    static T* As(Component& c) {
        if constexpr (std::is_final_v<T>) {
            return typeid(c) == typeid(T) ? static_cast<T*>(&c) : nullptr;
        } else {
            return dynamic_cast<T*>(&c);
        }
    }

    GameObject() : transform_(this) {}
    void Attach(std::unique_ptr<Component> component, const std::type_info& type, Factory factory);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool destroyQueued_ = false;
    size_t worldIndex_ = 0;  // position in the world's creation-order list
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline const Object* IdentityOf(const Transform* node) {
    return &node->gameObject();
}

inline Transform& Component::transform() const {
    return gameObject_->transform();
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (auto* found = GetComponent<T>()) return found;
    for (Transform* child : transform_.children()) {
        if (auto* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
    GetComponents(out);
    for (Transform* child : transform_.children()) {
        child->gameObject().GetComponentsInChildren(out, includeInactive);
    }
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* node = &transform_; node != nullptr; node = node->parent()) {
        if (auto* found = node->gameObject().GetComponent<T>()) return found;
    }
    return nullptr;
}

namespace detail {

template <class T>
bool AssignRef(Ref<T>& ref, Object* object) {
    if (object == nullptr) {
        ref.Reset();
        return true;
    }
    auto* asObject = dynamic_cast<GameObject*>(object);
    auto* asComponent = dynamic_cast<Component*>(object);
    GameObject* owner = asObject != nullptr ? asObject : &asComponent->gameObject();
    if constexpr (std::is_same_v<T, GameObject>) {
        ref.Reset(owner);
        return true;
    } else if constexpr (std::is_same_v<T, Transform>) {
        ref.Reset(&owner->transform());
        return true;
    } else {
        T* target = asComponent != nullptr ? dynamic_cast<T*>(asComponent) : nullptr;
        if (target == nullptr) target = owner->GetComponent<T>();
        ref.Reset(target);
        return target != nullptr;
    }
}

}  // namespace detail

}  // namespace ss

// The world: owner of every scene object, template and service, and the frame loop.
//
// One frame, in this order (the engine's frame loop, engine/frame_driver.h):
//   input latch (UI pointer events) -> Start of newly woken components -> fixed physics
//   steps (0.02 s of scaled time each, contacts delivered after each step) -> Start of
//   components woken during the steps -> Update -> tweens -> timed routines -> deferred
//   destroys -> end of frame (screen captures).
// So a component has started before its first contact, and a routine that waits as long
// as a tween sees the tween's end value.
// Services (physics, tweens, settings, ...) register themselves with AddService and hook
// into their stage through the engine's frame driver; a hook that names its service as
// owner goes when the service is replaced, so no hook outlives what it calls. Nothing here is
// global: game code reaches the world through its component's world().
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/assert.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace ss {

class RoutineScheduler;

// A named object template: a hierarchy kept outside the scene that Instantiate copies.
class ObjectTemplate {
public:
    ObjectTemplate() = default;
    explicit ObjectTemplate(GameObject* root) : root_(root) {}

    GameObject* root() const { return root_.Get(); }
    explicit operator bool() const { return root() != nullptr; }
    bool operator==(const ObjectTemplate& o) const { return root_ == o.root_; }

    // Designer-field support: templates are referenced by name in files.
    static const char* AssetKind() { return "template"; }
    std::string assetName() const { return root() != nullptr ? root()->name() : std::string(); }
    static bool Resolve(World& world, std::string_view name, ObjectTemplate& out);

private:
    Ref<GameObject> root_;
};

// Component types by name, for files, and by C++ type, for cloning.
class ComponentTypes {
public:
    using Factory = std::unique_ptr<Component> (*)();
    struct Entry {
        std::string name;
        Factory create;
        const std::type_info* type;
    };

    template <class T>
    void Register(std::string name) {
        Add(std::move(name), typeid(T), &ComponentHooks::Create<T>);
    }
    const Entry* Find(std::string_view name) const;
    const Entry* Find(const std::type_info& type) const;
    std::vector<std::string> names() const;

private:
    // Factories come from ComponentHooks::Create, which marks the components with an Update.
    friend class GameObject;
    void Add(std::string name, const std::type_info& type, Factory create);

    std::unordered_map<std::type_index, Entry> byType_;
    std::map<std::string, std::type_index, std::less<>> byName_;
};

// The stages with hooks, in tick order. Input runs right after the input latch: the UI
// turns the pointer into clicks there.
enum class FrameStage { Input, Physics, Tweens, EndOfFrame, Count };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects ---------------------------------------------------------------------
    // A new object under parent (or at the root), with the identity placement.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr, bool active = true);
    // Deep-copies the original (a template or a scene object) with its components and
    // designer values; references inside the original point inside the copy. The copy
    // keeps the original's own active flag and wakes per the lifecycle rules.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, glm::vec3 position,
                            const glm::quat& rotation, Transform* parent = nullptr);
    GameObject* Instantiate(const ObjectTemplate& original, Transform* parent = nullptr);
    GameObject* Instantiate(const ObjectTemplate& original, glm::vec3 position,
                            const glm::quat& rotation, Transform* parent = nullptr);
    // Destroyed at the end of this frame: until then the object is still there.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);

    std::span<Transform* const> roots() const { return roots_; }
    // The first active object with the tag, in creation order; null when none.
    GameObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    // An object by absolute path of names from the scene root ("Canvas/Money/Text").
    GameObject* FindByPath(std::string_view path) const;
    // Every component of a kind on active objects, disabled ones included, in creation
    // order.
    template <class T>
    std::vector<Ref<T>> FindAll() const {
        std::vector<Ref<T>> found;
        for (Component* c : components_) {
            if (c == nullptr || !c->gameObject().activeInHierarchy()) continue;
            if (auto* typed = dynamic_cast<T*>(c)) found.emplace_back(typed);
        }
        return found;
    }

    // ---- templates -------------------------------------------------------------------
    // A new, empty template root. Children created under it belong to the template.
    GameObject* CreateTemplate(std::string name);
    ObjectTemplate FindTemplate(std::string_view name) const;
    std::vector<std::string> templateNames() const;

    ComponentTypes& componentTypes() { return types_; }
    const ComponentTypes& componentTypes() const { return types_; }
    // Adds a component of a registered type by its name (files name their types). Null,
    // and nothing added, when no type has that name.
    Component* AddComponent(GameObject& object, std::string_view typeName);

    // ---- services --------------------------------------------------------------------
    Time& time() { return time_; }
    Input& input() { return input_; }
    const Log& log() const { return log_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    RoutineScheduler& routines() { return *routines_; }

    // Services are reached one way: Service<T>(). Nothing installs a service on first
    // use; the runtime (InstallServices) installs every engine service, and a bare world
    // (a test's) installs the ones its components use before adding them. A missing
    // service is a programmer error: the assert names its type.
    template <class T>
    T& Service() const {
        T* service = TryService<T>();
        SS_ASSERT(service != nullptr, MissingServiceMessage(typeid(T)));
        return *service;
    }
    // Only for a service the caller can do without (the device beside the screen size).
    template <class T>
    T* TryService() const {
        return static_cast<T*>(FindService(typeid(T)));
    }
    // Registers under T (usually the platform interface). Services are destroyed after
    // every object, in reverse order of registration.
    template <class T>
    T& AddService(std::unique_ptr<T> service) {
        T& ref = *service;
        AddServiceEntry(typeid(T), ServicePtr(service.release(), &DeleteAs<T>));
        return ref;
    }

    // ---- designer instances (see platform/instance.h) --------------------------------
    // The live component registered under the kind; null when none.
    Component* FindInstance(const std::type_info& kind) const;
    // Registers the component unless a live one has the kind; true when it is the one.
    bool AddInstance(const std::type_info& kind, Component& component);

    // ---- the frame -------------------------------------------------------------------
    uint64_t frameCount() const { return time_.frameCount(); }
    size_t objectCount() const { return objects_.size(); }
    const SlotTable& slots() const { return slots_; }

private:
    friend class Transform;
    friend class GameObject;
    friend class Component;
    // The frame loop and the stage hooks are the engine's: game code never runs a frame.
    friend struct FrameDriver;
    void Tick(float unscaledDelta);
    // Runs the hook in its stage every frame from the next stage run on. With an owner (the
    // service the hook calls, as registered), the hook is removed when that service is
    // replaced by AddService.
    void AddStageHook(FrameStage stage, std::function<void()> hook, const void* owner = nullptr);
    // Lifecycle plumbing used by GameObject, Transform and Component.
    void OnActiveChanged(GameObject& object);
    void OnComponentAttached(GameObject& object, Component& component);
    void OnComponentEnabledChanged(Component& component);
    std::vector<Transform*>& RootList(const Transform& node);

    using ServicePtr = std::unique_ptr<void, void (*)(void*)>;
    template <class T>
    static void DeleteAs(void* p) {
        delete static_cast<T*>(p);
    }
    void AddServiceEntry(const std::type_info& type, ServicePtr service);
    void* FindService(const std::type_info& type) const;
    static const char* MissingServiceMessage(const std::type_info& type);

    GameObject* NewObject(std::string name, Transform* parent, bool active, bool isTemplate,
                          bool wake);
    void Register(Object& object);
    struct Placement {
        glm::vec3 position;
        glm::quat rotation;
    };
    GameObject* CopyOf(const GameObject& original, Transform* parent, const Placement* placement);
    GameObject* CopyOfTemplate(const ObjectTemplate& original, Transform* parent,
                               const Placement* placement);
    GameObject* CloneHierarchy(const GameObject& original, Transform* parent,
                               std::unordered_map<const Object*, Object*>& map);
    void RemapReferences(GameObject& clone, const std::unordered_map<const Object*, Object*>& map);
    void RefreshActive(GameObject& object, bool parentActive);
    void WakeComponent(Component& component);
    void SetComponentLive(Component& component, bool live);
    void RunStarts();
    void RunUpdates();
    void FlushDestroys();
    void DestroyNow(GameObject& object);
    void CollectSubtree(GameObject& object, std::vector<GameObject*>& out);
    void CopyFields(Component& from, Component& to);
    void DestroyComponentNow(Component& component);
    void RunStage(FrameStage stage);
    void DropFromCreationLists(Component& component);
    void CompactCreationLists();

    SlotTable slots_;
    Time time_;
    Input input_;
    Log log_;
    Random random_;
    ComponentTypes types_;
    std::unique_ptr<RoutineScheduler> routines_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null after destroy
    std::vector<Component*> components_;                // creation order; null after destroy
    std::vector<Component*> updaters_;  // the components with an Update, in creation order
    std::vector<Transform*> roots_;
    std::vector<Transform*> templateRoots_;
    std::vector<Component*> pendingStarts_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<GameObject*> scratchObjects_;
    std::vector<std::pair<const FieldType*, void*>> scratchFields_;
    size_t deadObjects_ = 0;
    size_t deadComponents_ = 0;
    size_t deadUpdaters_ = 0;
    bool tearingDown_ = false;

    // A handful of managers, looked up every frame: a short list beats hashing type names.
    std::vector<std::pair<const std::type_info*, Ref<Component>>> instances_;
    // In registration order, which is the reverse of the order of destruction. Services
    // are looked up many times a frame (a tween, a sound, a ray): a short list compared by
    // address beats hashing type names.
    std::vector<std::pair<const std::type_info*, ServicePtr>> services_;
    struct StageHook {
        std::function<void()> run;
        const void* owner;
        bool removed;  // its service was replaced; kept, since it may be the one running
    };
    // A deque: a hook may add hooks (a service installed while its stage runs), and the
    // running one must not move.
    std::deque<StageHook> stageHooks_[static_cast<size_t>(FrameStage::Count)];
};

}  // namespace ss

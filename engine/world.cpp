// The world: object lifetime, the component lifecycle and the frame loop.
#include "platform/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include <cxxabi.h>

#include "engine/frame_driver.h"
#include "engine/routine_scheduler.h"

namespace ss {

// ---- slot table ------------------------------------------------------------------------

ObjectId SlotTable::Allocate() {
    // The index freed last is reused first. Its generation was already raised in Free, so the new
    // id differs from each id the slot had before, short of a full wrap of the counter.
    if (!free_.empty()) {
        const uint32_t index = free_.back();
        free_.pop_back();
        return {index, generations_[index]};
    }
    // A fresh slot starts at generation 1, and Free wraps back to 1 too, so 0 is never handed out
    // as a generation.
    generations_.push_back(1);
    return {static_cast<uint32_t>(generations_.size() - 1), 1};
}

// An id that is no longer alive is ignored; otherwise freeing it twice would put its index in the
// free list twice and two objects would share a slot.
void SlotTable::Free(ObjectId id) {
    if (!IsAlive(id)) return;
    uint32_t& generation = generations_[id.index];
    generation = generation == UINT32_MAX ? 1 : generation + 1;
    free_.push_back(id.index);
}

// ---- component types -------------------------------------------------------------------

void ComponentTypes::Add(std::string name, const std::type_info& type, Factory create) {
    const std::type_index key(type);
    // The name is copied here because it is moved into byName_ below. A type added before keeps
    // its first factory; a later call can only change its name.
    auto [it, inserted] = byType_.try_emplace(key, Entry{name, create, &type});
    // Adding a type again without a name leaves the name it has. After a rename the old name still
    // finds the type, since byName_ keeps both keys.
    if (!inserted && !name.empty()) it->second.name = name;
    if (!name.empty()) byName_.insert_or_assign(std::move(name), key);
}

const ComponentTypes::Entry* ComponentTypes::Find(std::string_view name) const {
    auto it = byName_.find(name);
    // at() cannot miss: Add puts the type into byType_ before it lets a name point to it.
    return it == byName_.end() ? nullptr : &byType_.at(it->second);
}

const ComponentTypes::Entry* ComponentTypes::Find(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentTypes::names() const {
    std::vector<std::string> out;
    for (const auto& [name, type] : byName_) out.push_back(name);
    return out;
}

// Returns null for a name nobody registered. The raw pointer is taken before Attach receives
// ownership, as the unique_ptr is empty after the move.
Component* World::AddComponent(GameObject& object, std::string_view typeName) {
    const ComponentTypes::Entry* type = types_.Find(typeName);
    if (type == nullptr) return nullptr;
    std::unique_ptr<Component> component = type->create();
    Component* raw = component.get();
    object.Attach(std::move(component), *type->type, type->create);
    return raw;
}

// ---- templates -------------------------------------------------------------------------

bool ObjectTemplate::Resolve(World& world, std::string_view name, ObjectTemplate& out) {
    // out is overwritten in both cases: when no template has the name it ends up empty and the
    // result is false.
    out = world.FindTemplate(name);
    return static_cast<bool>(out);
}

// ---- world tags ------------------------------------------------------------------------

namespace detail {
uint32_t worldGenerations[kMaxWorlds];
}  // namespace detail

namespace {

bool worldSlotTaken[detail::kMaxWorlds];

// Takes the lowest free slot and pairs it with the slot's current generation. The generation
// outlives the world, so a later world in the same slot gets a different tag.
WorldTag TakeWorldSlot() {
    for (uint32_t i = 0; i < detail::kMaxWorlds; ++i) {
        if (worldSlotTaken[i]) continue;
        worldSlotTaken[i] = true;
        uint32_t& generation = detail::worldGenerations[i];
        // The static array starts zeroed, so the first world in a slot raises it to 1 and no live
        // world has generation 0.
        if (generation == 0) generation = 1;
        return {i, generation};
    }
    // Only a leak of worlds gets here; handles would have nothing to tell them apart.
    std::fprintf(stderr, "more than %u worlds at once\n", detail::kMaxWorlds);
    std::abort();
}

// Raising the generation is what makes tags of the old world stop matching; the wrap goes to 1,
// keeping 0 for slots never used.
void ReleaseWorldSlot(WorldTag tag) {
    uint32_t& generation = detail::worldGenerations[tag.index];
    generation = generation == UINT32_MAX ? 1 : generation + 1;
    worldSlotTaken[tag.index] = false;
}

// One program holds one type_info per type, so its address finds an entry; the names are
// compared only when the address finds none (a type_info from another module).
template <class Entries>
auto FindKind(Entries& entries, const std::type_info& kind) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& entry) { return entry.first == &kind; });
    if (it != entries.end()) return it;
    return std::find_if(entries.begin(), entries.end(),
                        [&](const auto& entry) { return *entry.first == kind; });
}

}  // namespace

// ---- world -----------------------------------------------------------------------------

World::World() : routines_(std::make_unique<RoutineScheduler>()) {
    // The tag has to be in place before the first object registers, since objects keep a pointer
    // to this slot table.
    slots_.world_ = TakeWorldSlot();
    objects_.reserve(1024);
    components_.reserve(2048);
    updaters_.reserve(1024);
    pendingStarts_.reserve(256);
    destroyQueue_.reserve(64);
    componentDestroyQueue_.reserve(16);
    scratchObjects_.reserve(64);
}

World::~World() {
    // Tells DestroyNow to skip the search for routines per object, which StopAll on the next line
    // makes needless.
    tearingDown_ = true;
    routines_->StopAll();
    // Nothing starts any more; without this every destroyed component would search it.
    pendingStarts_.clear();
    // Roots go newest first, and the list is read again each round because DestroyNow takes the
    // node out of it and an OnDestroy may add another root.
    for (auto* list : {&roots_, &templateRoots_}) {
        while (!list->empty()) DestroyNow(list->back()->gameObject());
    }
    // The scheduler must outlive the objects, as RefreshActive still calls it while they are torn
    // down. Services go after it, newest first, so they are still there for every OnDisable and
    // OnDestroy above.
    routines_.reset();
    while (!services_.empty()) services_.pop_back();
    // Last: every handle into this world reads as destroyed from here on.
    ReleaseWorldSlot(slots_.world_);
}

void World::AddServiceEntry(const std::type_info& type, ServicePtr service) {
    // Replacing a service also retires its frame hooks, matched by owner. They are flagged, not
    // erased, so the positions RunStage is walking do not shift; a hook left active would call
    // into the destroyed service.
    if (auto old = FindKind(services_, type); old != services_.end()) {
        for (auto& hooks : stageHooks_) {
            for (StageHook& hook : hooks) {
                if (hook.owner == old->second.get()) hook.removed = true;
            }
        }
        services_.erase(old);
    }
    // The new entry goes to the back even when it replaces an old one, which makes it the first to
    // be destroyed at teardown.
    services_.emplace_back(&type, std::move(service));
}

void* World::FindService(const std::type_info& type) const {
    auto it = FindKind(services_, type);
    return it == services_.end() ? nullptr : it->second.get();
}

const char* World::MissingServiceMessage(const std::type_info& type) {
    int status = 0;
    // The demangled name comes from malloc, hence free as the deleter. If demangling fails, the
    // raw type name is used in the message instead.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // Kept for the handler to read; one message at a time is all an assert needs.
    static std::string message;
    message = std::string("World::Service: no ") + (status == 0 ? readable.get() : type.name()) +
              " is installed (install it before its first use; the runtime installs every "
              "engine service)";
    // The pointer stays good only until the next call, which rewrites the static string.
    return message.c_str();
}

// The owner is the key by which AddServiceEntry later finds the hooks of a replaced service, so a
// service should pass the same address it is stored under. Hooks of one stage run in the order
// they were added.
void World::AddStageHook(FrameStage stage, std::function<void()> hook, const void* owner) {
    const auto index = static_cast<size_t>(stage);
    SS_ASSERT(index < std::size(stageHooks_), "AddStageHook: not a frame stage");
    // Checked again besides the assert, so a stage out of range is dropped and never used as an
    // index.
    if (index >= std::size(stageHooks_)) return;
    stageHooks_[index].push_back({std::move(hook), owner, false});
}

Component* World::FindInstance(const std::type_info& kind) const {
    auto it = FindKind(instances_, kind);
    return it == instances_.end() ? nullptr : it->second.Get();
}

// Returns whether the given component is the instance of its kind. With A alive, adding B returns
// false and A stays; adding A again returns true; once A is destroyed its handle reads null and B
// takes the entry over.
bool World::AddInstance(const std::type_info& kind, Component& component) {
    if (auto it = FindKind(instances_, kind); it != instances_.end()) {
        Ref<Component>& current = it->second;
        if (current.Get() == nullptr) current.Reset(&component);  // the last one has gone
        return current.Get() == &component;
    }
    instances_.emplace_back(&kind, Ref<Component>(&component));
    return true;
}

// Gives the object its world and its id. Until this runs no handle can refer to it, so NewObject
// and OnComponentAttached call it before anything else.
void World::Register(Object& object) {
    object.world_ = this;
    object.slots_ = &slots_;
    object.id_ = slots_.Allocate();
}

std::vector<Transform*>& World::RootList(const Transform& node) {
    return node.gameObject().isTemplate() ? templateRoots_ : roots_;
}

// Builds the object and links it into the hierarchy and the creation list. With wake false nothing
// is activated, which lets CloneHierarchy fill in the copy before any callback can see it.
GameObject* World::NewObject(std::string name, Transform* parent, bool active, bool isTemplate,
                             bool wake) {
    std::unique_ptr<GameObject> owned(new GameObject());
    GameObject* object = owned.get();
    Register(*object);
    object->name_ = std::move(name);
    object->activeSelf_ = active;
    // Being a template is inherited from the parent, so a whole template tree lies under
    // templateRoots_ and RefreshActive keeps all of it inactive.
    object->isTemplate_ = isTemplate || (parent != nullptr && parent->gameObject().isTemplate());
    object->transform_.parent_ = parent;
    if (parent != nullptr) {
        parent->children_.push_back(&object->transform_);
    } else {
        (object->isTemplate_ ? templateRoots_ : roots_).push_back(&object->transform_);
    }
    // Remembers the object's position in objects_, so DestroyNow can clear its slot without a
    // search. CompactCreationLists must renumber it whenever positions move.
    object->worldIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (wake) OnActiveChanged(*object);
    return object;
}

GameObject* World::CreateObject(std::string name, Transform* parent, bool active) {
    return NewObject(std::move(name), parent, active, false, true);
}

GameObject* World::CreateTemplate(std::string name) {
    if (FindTemplate(name)) {
        log_.Warning("a template named \"" + name + "\" already exists; the new one hides it");
    }
    // Not woken: a template can never be active, it only serves as a source for copies.
    return NewObject(std::move(name), nullptr, true, true, false);
}

ObjectTemplate World::FindTemplate(std::string_view name) const {
    // Later templates hide earlier ones of the same name.
    for (auto it = templateRoots_.rbegin(); it != templateRoots_.rend(); ++it) {
        if ((*it)->gameObject().name() == name) return ObjectTemplate(&(*it)->gameObject());
    }
    return {};
}

std::vector<std::string> World::templateNames() const {
    std::vector<std::string> names;
    for (Transform* t : templateRoots_) names.push_back(t->gameObject().name());
    return names;
}

// ---- activation and the component lifecycle --------------------------------------------

void World::OnActiveChanged(GameObject& object) {
    const Transform* parent = object.transform_.parent_;
    RefreshActive(object, parent == nullptr || parent->gameObject().activeInHierarchy_);
}

// An object is active when it is no template, not queued for destruction, switched on itself and
// under an active parent. If the result is unchanged the whole subtree is unchanged as well, so
// the walk stops there.
void World::RefreshActive(GameObject& object, bool parentActive) {
    const bool active =
        !object.isTemplate_ && !object.destroyQueued_ && object.activeSelf_ && parentActive;
    if (active == object.activeInHierarchy_) return;
    // Set before the callbacks, so they see the new state and a nested change can be noticed by
    // the loops below.
    object.activeInHierarchy_ = active;
    if (!active) routines_->StopAllOfObject(object);
    // Callbacks may add components or change the activation again: re-check each step.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        // If a callback switched the object back, the nested call has already walked the
        // components and children with the newer state; going on here would undo that.
        if (object.activeInHierarchy_ != active) return;
        SetComponentLive(*object.components_[i], active);
    }
    for (size_t i = 0; i < object.transform_.children_.size(); ++i) {
        if (object.activeInHierarchy_ != active) return;
        RefreshActive(object.transform_.children_[i]->gameObject(), active);
    }
}

// Moves one component into or out of the running state. Awake comes once in its life, OnEnable and
// OnDisable strictly in turn, and Start is only queued here for RunStarts to call.
void World::SetComponentLive(Component& c, bool live) {
    if (live) {
        if (!c.awoken_) {
            // Each flag is set before its callback, so a callback that changes activation and
            // comes back in here does not trigger the same call twice.
            c.awoken_ = true;
            c.Awake();
            // Awake may have deactivated its own object; OnEnable then waits for the next
            // activation.
            if (!c.gameObject_->activeInHierarchy_) return;
        }
        if (c.enabled_ && !c.enabledCalled_ && !c.destroyQueued_) {
            c.enabledCalled_ = true;
            c.OnEnable();
            // startQueued_ keeps a component that is switched off and on again before its Start
            // from being queued twice.
            if (!c.started_ && !c.startQueued_) {
                c.startQueued_ = true;
                pendingStarts_.push_back(&c);
            }
        }
    } else if (c.enabledCalled_) {
        // Tested by enabledCalled_ and not by enabled_, so a component that never got OnEnable
        // gets no OnDisable either.
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

// Registers the component, enters it in the creation lists and, if its object is active, wakes it.
// OnAttach runs even on an inactive object or a template, and before Awake.
void World::OnComponentAttached(GameObject& object, Component& component) {
    Register(component);
    component.gameObject_ = &object;
    component.worldIndex_ = components_.size();
    components_.push_back(&component);
    // Only components that ask for updates enter this list, so RunUpdates does not have to walk
    // the rest.
    if (component.updates_) {
        component.updateIndex_ = updaters_.size();
        updaters_.push_back(&component);
    }
    component.OnAttach();
    if (object.activeInHierarchy_) SetComponentLive(component, true);
}

void World::OnComponentEnabledChanged(Component& c) {
    // A component not yet awoken is left alone: the pass that wakes it reads enabled_ itself. On
    // an inactive object the change takes effect at the next activation.
    if (!c.gameObject_->activeInHierarchy_ || !c.awoken_) return;
    SetComponentLive(c, c.enabled_);
}

// ---- cloning ---------------------------------------------------------------------------

namespace {

// Collects the addresses of a component's designer fields, in declaration order.
class FieldCollector final : public FieldVisitor {
public:
    explicit FieldCollector(std::vector<std::pair<const FieldType*, void*>>& out) : out_(out) {}
    void Visit(const FieldInfo& field, void* value) override {
        // State fields are left out here, in FieldCopier and in ReferenceRemapper alike; the three
        // must agree, or the collected list and the copy's fields would no longer line up.
        if (!field.state) out_.emplace_back(&field.type, value);
    }

private:
    std::vector<std::pair<const FieldType*, void*>>& out_;
};

// Copies designer fields from a list collected on an instance of the same type.
class FieldCopier final : public FieldVisitor {
public:
    explicit FieldCopier(const std::vector<std::pair<const FieldType*, void*>>& from)
        : from_(from) {}
    void Visit(const FieldInfo& field, void* value) override {
        if (field.state) return;
        SS_ASSERT(next_ < from_.size() && from_[next_].first == &field.type,
                  "the copy's designer fields differ from the original's");
        // Fields are paired by position alone: the third designer field visited on the copy takes
        // the third address collected. VisitFields must therefore report the same fields in the
        // same order for both instances.
        field.type.copy(value, from_[next_++].second);
    }

private:
    const std::vector<std::pair<const FieldType*, void*>>& from_;
    size_t next_ = 0;
};

// Points references that lead into the original at the matching part of the copy.
class ReferenceRemapper final : public FieldVisitor {
public:
    explicit ReferenceRemapper(const std::unordered_map<const Object*, Object*>& map) : map_(map) {}
    void Visit(const FieldInfo& field, void* value) override {
        if (!field.state) Remap(field.type, value);
    }

private:
    void Remap(const FieldType& type, void* value) {
        switch (type.kind) {
            case FieldKind::Reference: {
                auto it = map_.find(type.getRef(value));
                // A reference to something outside the copied tree, or a null one, is not in the
                // map and keeps its value, so copies go on sharing outside objects.
                if (it != map_.end()) type.setRef(value, it->second);
                break;
            }
            case FieldKind::List:
                // Lists of plain values cannot hold a reference, so their elements are not walked.
                if (type.element->kind == FieldKind::Reference ||
                    type.element->kind == FieldKind::Struct) {
                    for (size_t i = 0, n = type.size(value); i < n; ++i) {
                        Remap(*type.element, type.at(value, i));
                    }
                }
                break;
            case FieldKind::Struct:
                // The struct's fields come back in through Visit, which applies the same rule
                // about state fields to them.
                type.visit(value, *this);
                break;
            default:
                break;
        }
    }
    const std::unordered_map<const Object*, Object*>& map_;
};

}  // namespace

// The scratch list holds addresses inside the source, not values, so it is valid only for this one
// call.
void World::CopyFields(Component& from, Component& to) {
    scratchFields_.clear();
    FieldCollector collector(scratchFields_);
    from.VisitFields(collector);
    FieldCopier copier(scratchFields_);
    to.VisitFields(copier);
}

// Copies the object, its components and then its children, and notes each original with its copy
// in map. References still lead into the original afterwards; RemapReferences can fix them only
// once the map covers the whole tree.
GameObject* World::CloneHierarchy(const GameObject& original, Transform* parent,
                                  std::unordered_map<const Object*, Object*>& map) {
    // isTemplate is false even when the original is a template, which is how a template yields a
    // live object.
    GameObject* copy = NewObject(original.name_, parent, original.activeSelf_, false, false);
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->transform_.localPosition_ = original.transform_.localPosition_;
    copy->transform_.localRotation_ = original.transform_.localRotation_;
    copy->transform_.localScale_ = original.transform_.localScale_;
    map.emplace(&original, copy);
    for (const auto& source : original.components_) {
        const Component& sourceComponent = *source;
        const std::type_info& sourceType = typeid(sourceComponent);
        const ComponentTypes::Entry* type = types_.Find(sourceType);
        if (type == nullptr) {
            log_.Error(std::string("Instantiate: a component of an unregistered type (") +
                       sourceType.name() + ") was left out of the copy of \"" + original.name_ +
                       "\"");
            continue;
        }
        std::unique_ptr<Component> component = type->create();
        Component* raw = component.get();
        // Written straight to the field, so no enable callback runs. Flags such as awoken_ are not
        // carried over: the copy begins its own lifecycle.
        raw->enabled_ = source->enabled_;
        CopyFields(*source, *raw);
        copy->components_.push_back(std::move(component));
        OnComponentAttached(*copy, *raw);  // the copy is not active yet: nothing wakes
        map.emplace(source.get(), raw);
    }
    for (Transform* child : original.transform_.children_) {
        CloneHierarchy(child->gameObject(), &copy->transform_, map);
    }
    return copy;
}

void World::RemapReferences(GameObject& clone,
                            const std::unordered_map<const Object*, Object*>& map) {
    ReferenceRemapper remapper(map);
    for (auto& component : clone.components_) component->VisitFields(remapper);
    for (Transform* child : clone.transform_.children_) RemapReferences(child->gameObject(), map);
}

GameObject* World::CopyOf(const GameObject& original, Transform* parent,
                          const Placement* placement) {
    // NewObject would turn a copy under a template into a template too, and it would never become
    // active.
    if (parent != nullptr && parent->gameObject().isTemplate()) {
        log_.Error("Instantiate: a copy cannot be placed inside a template");
        return nullptr;
    }
    std::unordered_map<const Object*, Object*> map;
    GameObject* copy = CloneHierarchy(original, parent, map);
    RemapReferences(*copy, map);
    if (placement != nullptr)
        copy->transform_.SetPositionAndRotation(placement->position, placement->rotation);
    // Activation comes last, so the first Awake already finds the whole tree, its references
    // pointing into the copy and its final placement.
    OnActiveChanged(*copy);
    return copy;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    return CopyOf(original, parent, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, glm::vec3 position,
                               const glm::quat& rotation, Transform* parent) {
    const Placement placement{position, rotation};
    return CopyOf(original, parent, &placement);
}

GameObject* World::CopyOfTemplate(const ObjectTemplate& original, Transform* parent,
                                  const Placement* placement) {
    if (!original) {
        log_.Error("Instantiate: the template is missing");
        return nullptr;
    }
    return CopyOf(*original.root(), parent, placement);
}

GameObject* World::Instantiate(const ObjectTemplate& original, Transform* parent) {
    return CopyOfTemplate(original, parent, nullptr);
}

GameObject* World::Instantiate(const ObjectTemplate& original, glm::vec3 position,
                               const glm::quat& rotation, Transform* parent) {
    const Placement placement{position, rotation};
    return CopyOfTemplate(original, parent, &placement);
}

// ---- finds -----------------------------------------------------------------------------

GameObject* World::FindWithTag(std::string_view tag) const {
    // Searches in creation order and returns the oldest match. Destroyed objects leave null slots
    // until the list is compacted, hence the test before use.
    for (const auto& object : objects_) {
        if (object && object->activeInHierarchy_ && object->tag_ == tag) return object.get();
    }
    return nullptr;
}

// Appends to out without clearing it, so the results of several tags can be gathered in one list.
void World::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    for (const auto& object : objects_) {
        if (object && object->activeInHierarchy_ && object->tag_ == tag)
            out.push_back(object.get());
    }
}

// One leading slash is ignored. For "/A/B/C" the root must be named "A" and Root->Find gets "B/C".
// Several roots may share a name, so a failed search goes on to the next one. Inactive objects are
// found too.
GameObject* World::FindByPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Transform* root : roots_) {
        if (root->gameObject().name() != first) continue;
        if (slash == std::string_view::npos) return &root->gameObject();
        if (Transform* found = root->Find(path.substr(slash + 1))) return &found->gameObject();
    }
    return nullptr;
}

// ---- destruction -----------------------------------------------------------------------

void World::Destroy(GameObject* object) {
    // Only queues the object; it keeps running until FlushDestroys. The flag makes a second call
    // do nothing and also stops an inactive object from being activated in the meantime.
    if (object == nullptr || object->destroyQueued_) return;
    object->destroyQueued_ = true;
    destroyQueue_.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (component == nullptr || component->destroyQueued_) return;
    component->destroyQueued_ = true;
    componentDestroyQueue_.emplace_back(component);
}

void World::DestroyImmediate(GameObject* object) {
    if (object != nullptr) DestroyNow(*object);
}

// Lists parents before their children, an order DestroyNow relies on when it releases objects from
// the back.
void World::CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.transform_.children_) CollectSubtree(child->gameObject(), out);
}

void World::DestroyNow(GameObject& object) {
    // Disable first (the whole subtree stops running), then tell each component it goes.
    object.destroyQueued_ = true;
    if (object.activeInHierarchy_) RefreshActive(object, false);
    object.activeInHierarchy_ = false;

    // The scratch list is shared with nested calls: an OnDestroy that destroys another tree works
    // above this mark and cuts the list back to its own start.
    const size_t first = scratchObjects_.size();
    CollectSubtree(object, scratchObjects_);
    for (size_t i = first; i < scratchObjects_.size(); ++i) {
        GameObject* o = scratchObjects_[i];
        if (!tearingDown_) routines_->StopAllOfObject(*o);  // at teardown all are stopped already
        // By index: an OnDestroy may add components (they go with the object, unwoken).
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component& c = *o->components_[k];
            // A component that never woke gets no OnDestroy, so each OnDestroy has an Awake before
            // it.
            if (c.awoken_) c.OnDestroy();
        }
    }

    Transform& node = object.transform_;
    auto& siblings = node.parent_ != nullptr ? node.parent_->children_ : RootList(node);
    // Teardown and rollback go newest first, so the node is found at once from the back;
    // a search from the front would make destroying n roots cost n^2.
    if (auto it = std::find(siblings.rbegin(), siblings.rend(), &node); it != siblings.rend()) {
        // Turns the reverse iterator into a forward one on the same element. In [a, b, c] with the
        // node b, it.base() would point at c, while next(it).base() points at b.
        siblings.erase(std::next(it).base());
    }
    node.parent_ = nullptr;

    for (size_t i = first; i < scratchObjects_.size(); ++i) {
        GameObject* o = scratchObjects_[i];
        for (auto& c : o->components_) {
            // Nulled rather than erased, because RunStarts may be walking this list by index right
            // now.
            std::replace(pendingStarts_.begin(), pendingStarts_.end(), c.get(),
                         static_cast<Component*>(nullptr));
            DropFromCreationLists(*c);
            slots_.Free(c->id());
        }
        // Every id of the subtree is freed before the first object is released, so a destructor
        // that looks through a handle finds its siblings gone, not half destroyed.
        slots_.Free(o->id());
    }
    // Children die with their parent: release them leaf-first so no node outlives its owner.
    for (size_t i = scratchObjects_.size(); i-- > first;) {
        GameObject* o = scratchObjects_[i];
        o->transform_.children_.clear();
        // This ends the object's life; the empty slot stays so that the other objects keep their
        // worldIndex_.
        objects_[o->worldIndex_].reset();
        ++deadObjects_;
    }
    scratchObjects_.resize(first);
}

// The same steps as in DestroyNow for a single component on an object that lives on. Routines are
// stopped after OnDestroy, so one started there ends as well.
void World::DestroyComponentNow(Component& c) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    if (c.awoken_) c.OnDestroy();
    routines_->StopAllOf(c);
    std::replace(pendingStarts_.begin(), pendingStarts_.end(), &c,
                 static_cast<Component*>(nullptr));
    DropFromCreationLists(c);
    slots_.Free(c.id());
    auto& list = c.gameObject_->components_;
    // Must come last: erasing the owning pointer destroys c.
    std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void World::FlushDestroys() {
    // By index and with the size read each round, since an OnDestroy may queue more. The queue
    // holds handles, so a component that went in the meantime reads null and is skipped. One
    // queued by an object's OnDestroy further down waits for the next flush.
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        if (Component* c = componentDestroyQueue_[i].Get()) DestroyComponentNow(*c);
    }
    componentDestroyQueue_.clear();
    // OnDestroy may destroy more objects: they join this same flush.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        if (GameObject* o = destroyQueue_[i].Get()) DestroyNow(*o);
    }
    destroyQueue_.clear();
    CompactCreationLists();
}

// Leaves null slots instead of erasing, so the indices of the other components and a running
// update pass stay valid.
void World::DropFromCreationLists(Component& c) {
    components_[c.worldIndex_] = nullptr;
    ++deadComponents_;
    if (c.updates_) {
        updaters_[c.updateIndex_] = nullptr;
        ++deadUpdaters_;
    }
}

// Drops the null slots destroys leave in the object, component and update lists once they are
// most of a long list, renumbering the survivors.
void World::CompactCreationLists() {
    // Needs more than 256 dead slots and more than half the list: 300 dead of 500 are compacted
    // (600 > 500), 300 of 700 are not. The cost of a pass is thus spread over many destroys, and
    // creation order is kept.
    if (deadObjects_ > 256 && deadObjects_ * 2 > objects_.size()) {
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
        for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
        deadObjects_ = 0;
    }
    if (deadComponents_ > 256 && deadComponents_ * 2 > components_.size()) {
        std::erase(components_, nullptr);
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->worldIndex_ = i;
        deadComponents_ = 0;
    }
    if (deadUpdaters_ > 256 && deadUpdaters_ * 2 > updaters_.size()) {
        std::erase(updaters_, nullptr);
        for (size_t i = 0; i < updaters_.size(); ++i) updaters_[i]->updateIndex_ = i;
        deadUpdaters_ = 0;
    }
}

// ---- the frame -------------------------------------------------------------------------

void World::RunStage(FrameStage stage) {
    // Hooks added during the stage run from the next frame on.
    const auto index = static_cast<size_t>(stage);
    SS_ASSERT(index < std::size(stageHooks_), "RunStage: not a frame stage");
    auto& hooks = stageHooks_[index];
    const size_t count = hooks.size();
    for (size_t i = 0; i < count; ++i) {
        if (!hooks[i].removed) hooks[i].run();
    }
}

// The size is read each round, so a component enabled by another's Start gets its own Start in
// this same pass.
void World::RunStarts() {
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (c == nullptr) continue;
        c->startQueued_ = false;
        // Disabled since it was queued: with startQueued_ cleared above, the next OnEnable can
        // queue it again.
        if (c->started_ || !c->enabledCalled_) continue;  // re-queued when enabled again
        c->started_ = true;
        c->Start();
    }
    pendingStarts_.clear();
}

void World::RunUpdates() {
    // Components added during this pass start next frame, so the count is fixed here.
    const size_t count = updaters_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updaters_[i];
        // A component destroyed earlier in this pass has left a null slot, and one disabled by
        // another's Update is skipped at once.
        if (c != nullptr && c->started_ && c->enabledCalled_) c->Update();
    }
}

// Runs one frame in a fixed order. Whatever is created in updates, tweens or routines gets its
// Start in the next frame, before its first Update.
void World::Tick(float unscaledDelta) {
    FrameDriver::BeginFrame(time_, unscaledDelta);
    FrameDriver::BeginFrame(input_);
    RunStage(FrameStage::Input);
    // Objects made by input hooks get their Start before physics and updates see them.
    RunStarts();
    RunStage(FrameStage::Physics);
    RunStarts();  // objects made by contacts
    RunUpdates();
    RunStage(FrameStage::Tweens);
    // With game time standing still routines do not advance, though updates and tweens above still
    // run.
    if (time_.deltaTime() > 0.0f) routines_->Run(time_.time(), time_.frameCount());
    // Queued destroys are carried out before the EndOfFrame hooks, so the UI's closing layout
    // works on the objects that remain.
    FlushDestroys();
    RunStage(FrameStage::EndOfFrame);
}

}  // namespace ss

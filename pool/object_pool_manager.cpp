// Pools by label: making them lazily, routing spawns and returns, timed returns.
#include "pool/object_pool_manager.h"

#include <cassert>
#include <string>

#include "pool/pool_label.h"

namespace ss {

namespace {

// Keeps a registry of pools and routes each request to the right one. Spawns look a pool up by
// resource path or by template and make it on first use; returns go the other way, reading the
// label on the clone to find its pool. Timed returns wait in a list that a routine checks once a
// frame and passes to the ordinary return. Pools can be destroyed behind the registry's back, so a
// registered label may lead to a null pool, and lookups have to allow for it.
constexpr std::string_view kFromScript = "FromScript";
constexpr std::string_view kNoPoolLabel = "The targetObject does have PoolLabel";
constexpr std::string_view kUnknown = "ObjectPool does have object=>";
// The label has no text form of its own: formatting one prints its type name.
constexpr std::string_view kUnknownLabel = "ObjectPool does have object=>Label";

}  // namespace

// Takes "Enemies/Zombie.v2.prefab" to "Zombie.v2": the directory goes first, so a dot in a folder
// name is not mistaken for an extension, and only the last dot counts. The result points into the
// caller's string and is valid only as long as that is.
std::string_view FileNameWithoutExtension(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(0, dot);
}

// ---- the dictionary --------------------------------------------------------------------

ObjectPool* ObjectPoolManager::PoolDictionary::Find(const Label& label) const {
    auto it = index_.find(label);
    // Null means either that the label is not registered or that its pool has been destroyed;
    // GetObjectPoolFromPath tells the two apart by looking for the label first.
    return it == index_.end() ? nullptr : entries_[it->second].second.Get();
}

void ObjectPoolManager::PoolDictionary::Add(const Label& label, ObjectPool* pool) {
    // The index stores the position the new entry is about to take, so it has to be read before
    // entries_ grows.
    const bool inserted = index_.try_emplace(label, entries_.size()).second;
    assert(inserted && "a new pool's label is unique: its Id is unused");
    if (inserted) entries_.emplace_back(label, Ref<ObjectPool>(pool));
}

int ObjectPoolManager::PoolDictionary::UnusedId() const {
    // The pool count, as long as no pool has it: only a DestroyPool leaves a gap below it.
    int id = static_cast<int>(entries_.size());
    // With Ids 0, 1 and 2 and pool 0 removed, two entries remain and the search starts at 2; that
    // is taken, so the result is 3.
    auto taken = [&](int candidate) {
        for (const auto& [label, pool] : entries_) {
            if (label.Id == candidate) return true;
        }
        return false;
    };
    while (taken(id)) ++id;
    return id;
}

void ObjectPoolManager::PoolDictionary::Remove(const Label& label) {
    auto it = index_.find(label);
    if (it == index_.end()) return;
    const size_t removed = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(removed));
    // Erasing from the vector moves later entries down by one, and their stored positions must
    // follow. Removing position 1 of 0, 1, 2 leaves the last entry at 1; without this step its
    // label would lead past the end.
    for (auto& [key, position] : index_) {
        if (position > removed) --position;
    }
}

// ---- registration ----------------------------------------------------------------------

ObjectPoolManager::ObjectPoolManager() {
    timedReturns.reserve(64);
}

void ObjectPoolManager::Awake() {
    if (!RegisterInstance(*this)) {
        log().Warning("a second ObjectPoolManager on \"" + gameObject().name() +
                      "\" removes itself; the first one stays registered");
        world().Destroy(&gameObject());
        return;
    }
    // The game keeps one scene for its whole run, so there is no scene load for the
    // manager to survive.
}

void ObjectPoolManager::OnEnable() {
    // A second manager, which Awake sends off for destruction, must not start a routine of its
    // own.
    if (Instance(world()) != this) return;
    StopRoutine(timedReturnsRoutine);  // still running if only the component was disabled
    timedReturnsRoutine = StartRoutine(RunTimedReturns());
}

void ObjectPoolManager::OnDisable() {
    // Timed routines end with their owner's object; queued returns do the same.
    if (!gameObject().activeInHierarchy()) timedReturns.clear();
}

std::vector<ObjectPool*> ObjectPoolManager::pools() const {
    std::vector<ObjectPool*> out;
    objectPoolDic.ForEach([&](const Label&, ObjectPool* pool) { out.push_back(pool); });
    return out;
}

// ---- finding and making pools ----------------------------------------------------------

ObjectPool* ObjectPoolManager::NewAObjectPool(std::string_view _path, std::string_view _name,
                                              int _id, const ObjectTemplate& objectTemplate) {
    GameObject* holder = world().CreateObject(std::string(_path));
    ObjectPool* pool = holder->AddComponent<ObjectPool>();
    pool->label = Label{std::string(_name), std::string(_path), _id};
    // ResourcesLoad reads label.Path, so the label has to be filled in first. If nothing loads,
    // the pool is registered all the same, and later calls with that path reach this pool instead
    // of adding another.
    pool->objectTemplate = objectTemplate ? objectTemplate : pool->ResourcesLoad();
    holder->transform().SetParent(&transform());
    objectPoolDic.Add(pool->label, pool);
    log().Info("new  " + std::string(_name));
    return pool;
}

bool ObjectPoolManager::GetLabelFromPath(std::string_view path, Label& _label) const {
    bool found = false;
    objectPoolDic.ForEach([&](const Label& label, ObjectPool*) {
        if (!found && label.Path && *label.Path == path) {
            _label = label;
            found = true;
        }
    });
    // On failure the caller's label is reset, so no earlier content can pass for a match.
    if (!found) _label = Label{};
    return found;
}

ObjectPool* ObjectPoolManager::GetObjectPoolFromPath(std::string_view path) {
    Label label;
    if (GetLabelFromPath(path, label)) {
        if (ObjectPool* pool = objectPoolDic.Find(label)) return pool;
        // The stale entry goes before the new pool is made; otherwise GetLabelFromPath, which
        // takes the first match, would keep finding the dead one.
        objectPoolDic.Remove(label);  // its pool was destroyed by other code
    }
    return NewAObjectPool(path, FileNameWithoutExtension(path), objectPoolDic.UnusedId(),
                          ObjectTemplate());
}

ObjectPool* ObjectPoolManager::GetObjectPoolFromTemplate(const ObjectTemplate& obj) {
    ObjectPool* found = nullptr;
    objectPoolDic.ForEach([&](const Label&, ObjectPool* pool) {
        // Any pool with this template will do, including one made from a path. The reverse does
        // not hold: a pool first made from a template is filed under kFromScript, so a later spawn
        // by resource path makes a second pool for the same template.
        if (found == nullptr && pool != nullptr && pool->objectTemplate &&
            pool->objectTemplate == obj) {
            found = pool;
        }
    });
    if (found != nullptr) return found;
    // Pools made from templates share one path, and root names may repeat, so the Id is what keeps
    // their labels apart. obj must be present here, because its root is read; both callers check
    // that first.
    return NewAObjectPool(kFromScript, obj.root()->name(), objectPoolDic.UnusedId(), obj);
}

Label ObjectPoolManager::GetLabelFromObject(const ObjectTemplate& obj) {
    if (!obj) {
        log().Error("ObjectPoolManager: a pool label was asked for a missing template");
        return {};
    }
    // Asking for a label registers a pool if the template has none yet.
    return GetObjectPoolFromTemplate(obj)->label;
}

// ---- spawning --------------------------------------------------------------------------

Transform* ObjectPoolManager::GetObjectFromObjectPool(ObjectPool& objectPool, glm::vec3 location,
                                                      const glm::quat& rotation,
                                                      Ref<Transform> parent, float /*delayDe*/) {
    return objectPool.SpawnObject(location, rotation, parent);
}

Transform* ObjectPoolManager::Spawn(const ObjectTemplate& obj, glm::vec3 location,
                                    const glm::quat& rotation, Ref<Transform> parent,
                                    float delayDe) {
    // Absent templates never match a pool, so each call would register one more pool.
    if (!obj) {
        log().Error("ObjectPoolManager: Spawn was given a missing template");
        return nullptr;
    }
    return GetObjectFromObjectPool(*GetObjectPoolFromTemplate(obj), location, rotation, parent,
                                   delayDe);
}

Transform* ObjectPoolManager::Spawn(const ObjectTemplate& obj, glm::vec3 location,
                                    const glm::quat& rotation, float delayDe) {
    // Without a parent, location is a world position, except for clones with a RectTransform,
    // which SpawnObject places locally.
    return Spawn(obj, location, rotation, nullptr, delayDe);
}

Transform* ObjectPoolManager::Spawn(std::string_view path, glm::vec3 location,
                                    const glm::quat& rotation, Ref<Transform> parent,
                                    float delayDe) {
    return GetObjectFromObjectPool(*GetObjectPoolFromPath(path), location, rotation, parent,
                                   delayDe);
}

Transform* ObjectPoolManager::Spawn(std::string_view path, glm::vec3 location,
                                    const glm::quat& rotation, float delayDe) {
    return Spawn(path, location, rotation, nullptr, delayDe);
}

void ObjectPoolManager::AddPoolObjectNumber(std::string_view path, int quantity) {
    ObjectPool* pool = GetObjectPoolFromPath(path);
    for (int i = 0; i < quantity; ++i) {
        // The first failure ends the loop, so an absent template logs one error and not one per
        // requested clone.
        if (!pool->InstantiateNewObject()) return;
    }
}

void ObjectPoolManager::AddPoolObjectNumberTo(std::string_view path, int targetQuantity) {
    GetObjectPoolFromPath(path)->AddPoolObjectNumberTo(targetQuantity);
}

// ---- returning -------------------------------------------------------------------------

void ObjectPoolManager::ForgetDestroyed(const Ref<GameObject>& target) {
    // A destroyed clone has no label left to read, so every live pool is offered it. Only the pool
    // that listed it reacts, dropping the entry without calling hooks.
    objectPoolDic.ForEach([&](const Label&, ObjectPool* pool) {
        if (pool != nullptr) pool->DeSpawnObject(target);
    });
}

void ObjectPoolManager::LogUnknownLabel(const Label& label) const {
    log().Error(std::string(kUnknown) + label.Name.value_or(""));
    log().Error(std::string(kUnknown) + label.Path.value_or(""));
    log().Error(std::string(kUnknown) + std::to_string(label.Id));
    objectPoolDic.ForEach([&](const Label& registered, ObjectPool*) {
        log().Info(registered.Name.value_or(""));
        log().Info(registered.Path.value_or(""));
        log().Info(std::to_string(registered.Id));
        log().Info("  5");
    });
}

const PoolLabel* ObjectPoolManager::LabelOfReturned(const Ref<GameObject>& target) {
    // Tested before the label lookup, so that a clone destroyed by other code is cleared away
    // quietly, while a null target or an object without a PoolLabel is logged as an error.
    if (target.IsDestroyed()) {
        ForgetDestroyed(target);
        return nullptr;
    }
    const PoolLabel* poolLabel = target ? target->GetComponent<PoolLabel>() : nullptr;
    if (poolLabel == nullptr) log().Error(kNoPoolLabel);
    return poolLabel;
}

void ObjectPoolManager::DeSpawn(Ref<GameObject> target) {
    const PoolLabel* poolLabel = LabelOfReturned(target);
    if (poolLabel == nullptr) return;
    if (ObjectPool* pool = objectPoolDic.Find(poolLabel->label)) {
        pool->DeSpawnObject(target);
        return;
    }
    // Reached, for example, when a clone still in use is returned after DestroyPool has removed
    // its pool; the clone is left as it is.
    LogUnknownLabel(poolLabel->label);
}

void ObjectPoolManager::DeSpawn(Ref<GameObject> target, float timer) {
    DelayToDeSpawn(timer, target);
}

void ObjectPoolManager::DeSpawnAll(std::string_view path) {
    Label label;
    // Only looks the path up: unlike a spawn, this makes no pool for an unknown path.
    GetLabelFromPath(path, label);
    if (ObjectPool* pool = objectPoolDic.Find(label)) {
        pool->DeSpawnObjectAll();
        return;
    }
    log().Error(kUnknownLabel);
}

void ObjectPoolManager::DeSpawnAllPool() {
    objectPoolDic.ForEach([](const Label&, ObjectPool* pool) {
        if (pool != nullptr) pool->DeSpawnObjectAll();
    });
}

void ObjectPoolManager::DestroyObject(Ref<GameObject> target) {
    const PoolLabel* poolLabel = LabelOfReturned(target);
    if (poolLabel == nullptr) return;
    if (ObjectPool* pool = objectPoolDic.Find(poolLabel->label)) {
        // The label belongs to the clone, so poolLabel must not be used after this call.
        pool->DestroyObject(target);
        return;
    }
    log().Error(kUnknownLabel);
}

void ObjectPoolManager::DestroyPool(std::string_view path, bool isDestroyUsing) {
    Label label;
    if (!GetLabelFromPath(path, label)) return;
    // The pool is still registered while its clones are destroyed, so an OnDeSpawn hook that calls
    // the manager can find it. The entry is removed even if the pool was already gone.
    if (ObjectPool* pool = objectPoolDic.Find(label)) pool->DestroySelf(isDestroyUsing);
    objectPoolDic.Remove(label);
}

// ---- timed returns ---------------------------------------------------------------------

void ObjectPoolManager::DelayToDeSpawn(float timer, Ref<GameObject> target) {
    // The returns are carried out by a routine of the manager, which only runs while it does.
    if (!isActiveAndEnabled()) {
        log().Error("ObjectPoolManager: a timed return cannot start while the manager is inactive");
        return;
    }
    // A timer of 1.5 started at time 10 falls due at 11.5. The frame number is kept as well, so
    // that a timer of zero or less still waits for a later frame.
    timedReturns.push_back(
        TimedReturn{target, time().time() + static_cast<double>(timer), time().frameCount()});
}

Routine ObjectPoolManager::RunTimedReturns() {
    for (;;) {
        // Waiting comes first, so starting the routine never returns clones on the spot.
        co_await WaitForNextFrame();
        ReturnDueClones();
    }
}

void ObjectPoolManager::ReturnDueClones() {
    const double now = time().time();
    const uint64_t frame = time().frameCount();
    size_t kept = 0;
    // A return may queue more returns (from a hook): they join the end and wait.
    for (size_t i = 0; i < timedReturns.size(); ++i) {
        // Copied, because DeSpawn can run a hook that adds to timedReturns, and the vector may
        // then move its storage.
        const TimedReturn entry = timedReturns[i];
        // An entry queued in frame 100 is returned in frame 101 at the earliest, which also keeps
        // entries added during this loop for a later frame. The slack lets a clock reading just
        // short of dueAt count as due.
        if (frame <= entry.startFrame || now + Time::kClockSlack < entry.dueAt) {
            // Entries still waiting slide down over the returned ones in their original order. If
            // the first and third of three are due, the second moves to place 0 and kept ends at
            // 1; kept never passes i, so no unread entry is overwritten.
            timedReturns[kept++] = entry;
            continue;
        }
        DeSpawn(entry.target);
    }
    timedReturns.resize(kept);
}

}  // namespace ss

// Handing out, taking back and destroying the clones of one template.
#include "pool/object_pool.h"

#include <algorithm>

#include "platform/ui.h"
#include "pool/i_pool_object_base.h"
#include "pool/pool_label.h"

namespace ss {

namespace {

// Moves the clones of one template between a queue of idle ones and a list of those in use. A
// spawn takes the clone that has waited longest, makes one if none waits, then places, activates
// and lists it. A return or destroy acts only on a clone found in that list, so a repeated call
// does nothing. The label and template must be set before the first clone is made, since each
// clone carries the label by which the manager finds its pool again.
constexpr const char* kNoTemplate = "对象池的预制体对象为空";
constexpr const char* kPoolFull = "已经超过该池的最大对象数";

}  // namespace

ObjectPool::ObjectPool() : maxQuantity(kMaxQuantity) {
    spawnPoolList.reserve(16);
}

void ObjectPool::VisitFields(FieldVisitor& v) {
    v("objectTemplate", objectTemplate);
}

void ObjectPool::Awake() {
    AddPoolObjectNumberTo(initialQuantity);
}

void ObjectPool::Init(const Label& _label) {
    label = _label;
    objectTemplate = ResourcesLoad();
}

void ObjectPool::Init(const Label& _label, const ObjectTemplate& _objectTemplate) {
    label = _label;
    objectTemplate = _objectTemplate;
}

ObjectTemplate ObjectPool::ResourcesLoad() const {
    // Without a Path the template stays absent, which is logged only when a clone is first needed.
    if (!label.Path) return {};
    return world().FindTemplate(*label.Path);
}

void ObjectPool::AddPoolObjectNumber(int quantity) {
    for (int i = 0; i < quantity; ++i) {
        if (!InstantiateNewObject()) return;
    }
}

void ObjectPool::AddPoolObjectNumberTo(int targetQuantity) {
    // With 3 idle clones, a target of 5 makes 2 more, while AddPoolObjectNumber(5) would make 5.
    // The loop must stop at a failure, because the queue has not grown and the condition would
    // stay true.
    while (static_cast<int>(poolQueue.size()) < targetQuantity) {
        if (!InstantiateNewObject()) return;
    }
}

bool ObjectPool::InstantiateNewObject() {
    if (!objectTemplate) {
        log().Error(kNoTemplate);
        return false;
    }
    GameObject* clone = world().Instantiate(objectTemplate, glm::vec3(0.0f),
                                            glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &transform());
    if (clone == nullptr) return false;  // the world has said why
    if (IPoolObjectBase* hooks = HooksOf(*clone)) hooks->OnInstant();
    // The template may bring its own PoolLabel, or OnInstant may have added one; reusing it avoids
    // a second one on the clone.
    PoolLabel* poolLabel = clone->GetComponent<PoolLabel>();
    if (poolLabel == nullptr) poolLabel = clone->AddComponent<PoolLabel>();
    poolLabel->label = label;
    ResetObject(clone->transform());
    poolQueue.push_back(Ref<GameObject>(clone));
    return true;
}

IPoolObjectBase* ObjectPool::HooksOf(const GameObject& clone) {
    for (const auto& owned : clone.components()) {
        Component& component = *owned;
        // Applied to a reference, typeid gives the concrete class of the component, not Component
        // itself.
        const std::type_info* type = &typeid(component);
        if (std::find(typesWithoutHooks_.begin(), typesWithoutHooks_.end(), type) !=
            typesWithoutHooks_.end()) {
            continue;
        }
        if (auto* hooks = dynamic_cast<IPoolObjectBase*>(&component)) return hooks;
        typesWithoutHooks_.push_back(type);
    }
    return nullptr;
}

void ObjectPool::ResetObject(Transform& tatget) {
    tatget.gameObject().SetActive(false);
    // The parent changes before the scale is written, so that the local scale of 1 is relative to
    // the pool's node and not to the last user's parent.
    tatget.SetParent(&transform());
    tatget.eulerAngles(glm::vec3(0.0f));
    tatget.localScale(glm::vec3(1.0f));
    tatget.position(glm::vec3(0.0f));
}

Transform* ObjectPool::SpawnObject(glm::vec3 location, const glm::quat& rotation,
                                   Ref<Transform> parent) {
    if (static_cast<int>(poolQueue.size() + spawnPoolList.size()) >= maxQuantity) {
        log().Error(kPoolFull);
        return nullptr;
    }
    GameObject* clone = nullptr;
    while (clone == nullptr) {
        // A new clone arrives through the queue too, so front() is valid after a success. With two
        // destroyed clones queued, the loop pops both and then makes a fresh one.
        if (poolQueue.empty() && !InstantiateNewObject()) return nullptr;
        clone = poolQueue.front().Get();
        poolQueue.pop_front();  // a clone destroyed meanwhile is dropped here
    }
    Transform& node = clone->transform();
    Transform* newParent = parent.Get();
    // With no parent given, the clone stays under the pool's node, where ResetObject put it. Under
    // a parent, location is local to that parent, while the rotation set below is still a world
    // rotation.
    if (newParent != nullptr) node.SetParent(newParent, /*keepWorld=*/false);
    // UI elements are placed in their parent's space, like every parented clone.
    if (newParent != nullptr || clone->GetComponent<RectTransform>() != nullptr) {
        node.localPosition(location);
    } else {
        node.position(location);
    }
    node.rotation(rotation);

    if (IPoolObjectBase* hooks = HooksOf(*clone)) hooks->OnSpawnBefore();
    clone->SetActive(true);
    // Activation runs the clone's own callbacks, which may swap its components.
    if (IPoolObjectBase* hooks = HooksOf(*clone)) hooks->OnSpawnEnd();
    // Listed only after both hooks, so a return requested directly from one of them is ignored.
    spawnPoolList.push_back(clone);
    return &node;
}

void ObjectPool::ReturnOrDestroy(Ref<GameObject> target, bool destroy) {
    if (target.IsNull()) return;
    // By identity: two destroyed objects compare equal as refs, but are not the same clone.
    if (!spawnPoolList.contains(target)) return;
    GameObject* clone = target.Get();
    if (clone == nullptr) {
        spawnPoolList.erase(target);
        return;
    }
    if (IPoolObjectBase* hooks = HooksOf(*clone)) hooks->OnDeSpawn();
    // The hook may have returned or destroyed the clone itself.
    if (!spawnPoolList.erase(target)) return;
    if (destroy) {
        world().Destroy(clone);
        return;
    }
    // Returns join the back and spawns take the front, so the clone just returned is reused last.
    poolQueue.push_back(target);
    ResetObject(clone->transform());
}

void ObjectPool::DeSpawnObject(Ref<GameObject> target) {
    ReturnOrDestroy(target, false);
}

void ObjectPool::DestroyObject(Ref<GameObject> target) {
    ReturnOrDestroy(target, true);
}

void ObjectPool::DeSpawnObjectAll() {
    while (!spawnPoolList.empty()) DeSpawnObject(Ref<GameObject>(spawnPoolList.front()));
}

void ObjectPool::DestroySelf(bool isDestroyUsing) {
    if (isDestroyUsing) {
        while (!spawnPoolList.empty()) DestroyObject(Ref<GameObject>(spawnPoolList.front()));
    }
    world().Destroy(&gameObject());
}

}  // namespace ss

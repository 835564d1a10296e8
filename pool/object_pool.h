// A pool of clones of one object template: hands clones out, takes them back, and
// destroys single clones or itself. Game code reaches pools through ObjectPoolManager only.
//
// A clone is idle (in poolQueue: inactive, under the pool's node, at the world origin with
// world Euler angles 0 and local scale 1) or handed out (in spawnPoolList, in the order
// handed out). The cap counts both. Clones destroyed by other code leave lazily: from the
// queue at the next spawn that reaches them, from the list at the next return or destroy
// call that names them (or when their slot comes back as a clone handed out).
#pragma once

#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/world.h"
#include "pool/clone_queue.h"
#include "pool/handed_out_list.h"
#include "pool/pool_label.h"

namespace ss {

class IPoolObjectBase;

class ObjectPool final : public Component {
public:
    ObjectPool();

    // The most clones one pool holds, idle and handed out together.
    static constexpr int kMaxQuantity = 2000;

    Label label;
    ObjectTemplate objectTemplate;  // may be absent: a resource path that loaded nothing

    void Init(const Label& _label);
    void Init(const Label& _label, const ObjectTemplate& _objectTemplate);
    // The template stored under label.Path; absent when nothing is stored there.
    ObjectTemplate ResourcesLoad() const;

    void AddPoolObjectNumber(int quantity);
    // Fills the idle queue up to targetQuantity; handed-out clones do not count.
    void AddPoolObjectNumberTo(int targetQuantity);
    // Makes one idle clone; false (and an error line) when the template is absent.
    bool InstantiateNewObject();
    void ResetObject(Transform& tatget);

    // Null when the cap is reached or no clone can be made (both logged).
    Transform* SpawnObject(glm::vec3 location, const glm::quat& rotation, Ref<Transform> parent);
    // Objects this pool has not handed out are ignored.
    void DeSpawnObject(Ref<GameObject> target);
    void DeSpawnObjectAll();
    void DestroyObject(Ref<GameObject> target);
    void DestroySelf(bool isDestroyUsing);

    size_t idleCount() const { return poolQueue.size(); }
    size_t spawnedCount() const { return spawnPoolList.size(); }

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    void ReturnOrDestroy(Ref<GameObject> target, bool destroy);
    // The clone's first IPoolObjectBase, as GetComponent finds it.
    IPoolObjectBase* HooksOf(const GameObject& clone);

    int initialQuantity = 0;
    int maxQuantity;
    CloneQueue poolQueue;
    HandedOutList spawnPoolList;
    // Component types seen on clones that are no IPoolObjectBase. Whether a type is one
    // never changes, so only the others are cast: the cast's failing walk through the class
    // hierarchy cost every spawn and return a few of them.
    std::vector<const std::type_info*> typesWithoutHooks_;
};

}  // namespace ss

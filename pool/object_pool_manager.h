// The one place through which the game takes clones of object templates and gives them
// back. Pools are made lazily, the first time a template or a resource path is asked for,
// as children of the manager's node, and stay registered until DestroyPool.
//
// Registered as its world's ObjectPoolManager::Instance on creation (the first manager wins;
// a second one removes itself). Every operation runs on the main thread; misuse is logged.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/instance.h"
#include "platform/world.h"
#include "pool/object_pool.h"
#include "pool/pool_label.h"

namespace ss {

class ObjectPoolManager final : public Component {
public:
    static ObjectPoolManager* Instance(const World& world) {
        return RegisteredInstance<ObjectPoolManager>(world);
    }

    ObjectPoolManager();

    // The clone's node, or null when the pool refuses (its error is logged). delayDe is
    // accepted and ignored: a clone is never returned automatically by its spawn.
    Transform* Spawn(const ObjectTemplate& obj, glm::vec3 location, const glm::quat& rotation,
                     Ref<Transform> parent, float delayDe);
    Transform* Spawn(const ObjectTemplate& obj, glm::vec3 location, const glm::quat& rotation,
                     float delayDe);
    Transform* Spawn(std::string_view path, glm::vec3 location, const glm::quat& rotation,
                     Ref<Transform> parent, float delayDe);
    Transform* Spawn(std::string_view path, glm::vec3 location, const glm::quat& rotation,
                     float delayDe);

    // The label of the template's pool; makes the pool if there is none.
    Label GetLabelFromObject(const ObjectTemplate& obj);
    void AddPoolObjectNumber(std::string_view path, int quantity);
    void AddPoolObjectNumberTo(std::string_view path, int targetQuantity);

    void DeSpawn(Ref<GameObject> target);
    // Returns the target after timer seconds of game time, whatever happened to it since.
    void DeSpawn(Ref<GameObject> target, float timer);
    void DeSpawnAll(std::string_view path);
    void DeSpawnAllPool();
    void DestroyObject(Ref<GameObject> target);
    void DestroyPool(std::string_view path, bool isDestroyUsing);

    size_t poolCount() const { return objectPoolDic.size(); }
    // The registered pools in enumeration order (registration order).
    std::vector<ObjectPool*> pools() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Insertion-ordered: lookups hash the label, walks follow registration order.
    class PoolDictionary {
    public:
        size_t size() const { return entries_.size(); }
        ObjectPool* Find(const Label& label) const;
        void Add(const Label& label, ObjectPool* pool);
        void Remove(const Label& label);
        // The Id for a new pool: the pool count unless a registered pool already has it.
        int UnusedId() const;
        template <class F>
        void ForEach(F&& visit) const {
            for (const auto& [label, pool] : entries_) visit(label, pool.Get());
        }

    private:
        std::vector<std::pair<Label, Ref<ObjectPool>>> entries_;
        std::unordered_map<Label, size_t, LabelHash> index_;
    };

    struct TimedReturn {
        Ref<GameObject> target;
        double dueAt = 0.0;
        uint64_t startFrame = 0;
    };

    ObjectPool* NewAObjectPool(std::string_view _path, std::string_view _name, int _id,
                               const ObjectTemplate& objectTemplate);
    bool GetLabelFromPath(std::string_view path, Label& _label) const;
    Transform* GetObjectFromObjectPool(ObjectPool& objectPool, glm::vec3 location,
                                       const glm::quat& rotation, Ref<Transform> parent,
                                       float delayDe);
    ObjectPool* GetObjectPoolFromPath(std::string_view path);
    ObjectPool* GetObjectPoolFromTemplate(const ObjectTemplate& obj);
    // Queues a timed return; the manager's one routine carries every queued return out.
    void DelayToDeSpawn(float timer, Ref<GameObject> target);
    Routine RunTimedReturns();
    void ReturnDueClones();
    // The label of a clone coming back; null when it has none (logged) or was destroyed
    // (every pool then drops it if it holds it: a destroyed clone cannot show its label).
    const PoolLabel* LabelOfReturned(const Ref<GameObject>& target);
    void ForgetDestroyed(const Ref<GameObject>& target);
    void LogUnknownLabel(const Label& label) const;

    PoolDictionary objectPoolDic;
    std::vector<TimedReturn> timedReturns;
    RoutineId timedReturnsRoutine;
};

// The file name of a resource path without folders and extension ("Fx/Hit.fx" -> "Hit").
std::string_view FileNameWithoutExtension(std::string_view path);

}  // namespace ss

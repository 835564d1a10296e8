// A world with a registered pool manager, and a template component that journals the pool
// hooks it receives: shared by the pool tests and the benchmarks that exercise pooling.
#pragma once

#include <string>
#include <vector>

#include "platform/world.h"
#include "pool/i_pool_object_base.h"
#include "pool/object_pool_manager.h"
#include "world_fixture.h"

namespace ss::test {

// One journal line per hook: the hook's name and the clone it reached.
struct HookCall {
    std::string hook;
    const GameObject* clone;
    bool activeAtCall;
    glm::vec3 worldPositionAtCall;
    bool operator==(const HookCall& o) const { return hook == o.hook && clone == o.clone; }
};

class HookJournal final : public Component, public IPoolObjectBase {
public:
    // Where every instance writes; set by the fixture, cleared with it.
    static std::vector<HookCall>* calls;

    void OnInstant() override { Note("OnInstant"); }
    void OnSpawnBefore() override { Note("OnSpawnBefore"); }
    void OnSpawnEnd() override { Note("OnSpawnEnd"); }
    void OnDeSpawn() override { Note("OnDeSpawn"); }

private:
    void Note(const char* hook) {
        if (calls != nullptr) {
            calls->push_back(
                {hook, &gameObject(), gameObject().activeSelf(), transform().position()});
        }
    }
};

class PoolFixture : public WorldFixture {
protected:
    PoolFixture();
    ~PoolFixture() override;

    // A template whose root carries a HookJournal (unless told otherwise).
    ObjectTemplate MakeTemplate(const std::string& name, bool withHooks = true);
    // The hooks of one clone, in order.
    std::vector<std::string> HooksOf(const GameObject* clone) const;
    std::vector<std::string> HookNames() const;

    ObjectPoolManager* manager = nullptr;
    std::vector<HookCall> calls;
};

}  // namespace ss::test

/*
 * Sets up a world with a pool manager and a journal of the pool hooks. The constructor points the
 * static HookJournal::calls at this fixture's own vector and the destructor clears it, so a hook
 * that fires while the world is torn down is dropped instead of written to a dead vector. The
 * pointer is shared, so one fixture at a time can journal.
 */
#include "pool_fixture.h"

#include "level/register_game_components.h"

namespace ss::test {

std::vector<HookCall>* HookJournal::calls = nullptr;

PoolFixture::PoolFixture() {
    RegisterGameComponents(world.componentTypes());
    world.componentTypes().Register<HookJournal>("HookJournal");
    HookJournal::calls = &calls;
    manager = world.CreateObject("PoolManager")->AddComponent<ObjectPoolManager>();
}

PoolFixture::~PoolFixture() {
    HookJournal::calls = nullptr;
}

ObjectTemplate PoolFixture::MakeTemplate(const std::string& name, bool withHooks) {
    GameObject* root = world.CreateTemplate(name);
    if (withHooks) root->AddComponent<HookJournal>();
    world.CreateObject("child", &root->transform());
    return ObjectTemplate(root);
}

std::vector<std::string> PoolFixture::HooksOf(const GameObject* clone) const {
    std::vector<std::string> out;
    for (const HookCall& c : calls) {
        if (c.clone == clone) out.push_back(c.hook);
    }
    return out;
}

std::vector<std::string> PoolFixture::HookNames() const {
    std::vector<std::string> out;
    for (const HookCall& c : calls) out.push_back(c.hook);
    return out;
}

}  // namespace ss::test

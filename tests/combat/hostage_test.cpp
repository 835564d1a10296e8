// Hostages: the save and its 1.5 s join with the new soldier, the reset that ties a saved
// hostage up again (also on a replay of its map), a join that ends after the run did, and
// a save whose soldier the pool refuses.
#include <gtest/gtest.h>

#include "combat/hostage.h"
#include "combat/living_entity.h"
#include "level/level_manager.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "pool/object_pool_manager.h"
#include "squad_scene.h"
#include "world_fixture.h"

namespace ss::test {
namespace {

constexpr glm::vec3 kHostageAt{1.0f, 0.0f, 12.0f};
constexpr glm::vec3 kFigureAt{0.0f, 0.0f, 0.5f};
constexpr glm::vec3 kFigureTurn{0.0f, 90.0f, 0.0f};
constexpr glm::vec3 kJoinPointAt{0.0f, 0.0f, 2.0f};

class HostageTest : public WorldFixture {
protected:
    HostageTest() : scene(world, Options()) {
        map = world.CreateObject("Map");
        join = &world.CreateObject("JoinPoint", &scene.carrier->transform())->transform();
        join->localPosition(kJoinPointAt);
        Step();  // the squad takes its five soldiers
    }

    static SquadSceneOptions Options() {
        SquadSceneOptions options;
        options.createSoliderCount = 5;
        options.withLevelAndHud = true;
        return options;
    }

    // A hostage on the map with a separate figure and a rope under its own object, as the
    // game's template has them; its first frame has run.
    Hostage* MakeHostage() {
        GameObject* object = world.CreateObject("Hostage", &map->transform(), false);
        object->transform().localPosition(kHostageAt);
        object->layer(11);
        object->AddComponent<BoxCollider>()->size({1.0f, 2.0f, 1.0f});
        auto* animator = object->AddComponent<Animator>();
        animator->parameters().push_back({Hostage::kIsSavedParameter, false});
        GameObject* figure = world.CreateObject("Figure", &object->transform());
        figure->transform().localPosition(kFigureAt);
        figure->transform().localEulerAngles(kFigureTurn);
        GameObject* rope = world.CreateObject("Rope", &figure->transform());
        Hostage* hostage = object->AddComponent<Hostage>();
        hostage->maxHealth = 10.0f;
        hostage->hostage = figure;
        hostage->shengzi = rope;
        hostage->joinPoint = join;
        object->SetActive(true);
        Step();
        return hostage;
    }

    // As the end point does when a soldier reaches it.
    void Win() {
        scene.level->gameSuccess = true;
        scene.level->GameSuccess();
    }

    // Lines of one level that the hostage wrote.
    size_t HostageLines(LogLevel level) const {
        size_t n = 0;
        for (const std::string& line : logs.Lines(level))
            n += line.starts_with("Hostage on") ? 1 : 0;
        return n;
    }

    void StartRun() {
        scene.level->startGame = true;
        scene.carrier->startMoving(true);
    }

    // Squad soldiers under the carrier, shown or not.
    std::vector<Solider*> AllUnderCarrier() const {
        std::vector<Solider*> out;
        for (Transform* child : scene.carrier->transform().children()) {
            if (auto* s = child->gameObject().GetComponent<Solider>(); s != nullptr && !s->isDead)
                out.push_back(s);
        }
        return out;
    }

    Solider* HiddenSolider() const {
        for (Solider* s : AllUnderCarrier()) {
            if (!s->gameObject().activeSelf()) return s;
        }
        return nullptr;
    }

    static GameObject& Figure(const Hostage& h) { return *h.hostage.Get(); }
    static GameObject& Rope(const Hostage& h) { return *h.shengzi.Get(); }
    static bool AnimSaved(const Hostage& h) {
        return h.GetComponent<Animator>()->GetBool(Hostage::kIsSavedParameter);
    }

    void ExpectTiedUp(const Hostage& h, const std::string& when) {
        const Transform& figure = Figure(h).transform();
        EXPECT_FALSE(h.isSaved()) << when;
        EXPECT_FALSE(AnimSaved(h)) << when;
        EXPECT_TRUE(h.gameObject().activeSelf()) << when;
        EXPECT_TRUE(Figure(h).activeSelf()) << when;
        EXPECT_TRUE(Rope(h).activeSelf()) << when;
        EXPECT_EQ(figure.parent(), &h.transform()) << when;
        const glm::vec3 p = figure.localPosition();
        EXPECT_NEAR(glm::distance(p, kFigureAt), 0.0f, 1e-4f) << when;
        EXPECT_NEAR(figure.localEulerAngles().y, kFigureTurn.y, 1e-3f) << when;
    }

    SquadScene scene;
    GameObject* map = nullptr;
    Transform* join = nullptr;
};

TEST_F(HostageTest, TheSaveBringsAHiddenSixthSoliderThatIsShownWhenTheFigureArrives) {
    Hostage* hostage = MakeHostage();
    StartRun();
    ASSERT_EQ(scene.manager->aliveSolidersCount(), 5);
    ExpectTiedUp(*hostage, "before the save");

    hostage->DoSave();
    EXPECT_TRUE(hostage->isSaved());
    EXPECT_TRUE(AnimSaved(*hostage));
    EXPECT_EQ(scene.manager->aliveSolidersCount(), 6);
    EXPECT_EQ(scene.LivingSoliders().size(), 5u) << "the sixth joins hidden";
    Solider* recruit = HiddenSolider();
    ASSERT_NE(recruit, nullptr);
    EXPECT_EQ(recruit->transform().localScale(), glm::vec3(2.5f));
    EXPECT_FALSE(Rope(*hostage).activeSelf());
    EXPECT_EQ(Figure(*hostage).transform().parent(), &scene.carrier->transform());
    EXPECT_TRUE(hostage->gameObject().activeSelf()) << "only the figure walks off";
    EXPECT_EQ(CheckFormation(scene), "");

    scene.carrier->startMoving(false);  // the player's Z key, say: the join sets it again
    StepSeconds(1.4);
    EXPECT_FALSE(recruit->gameObject().activeSelf()) << "still walking at 1.4 s";
    EXPECT_TRUE(Figure(*hostage).activeSelf());
    EXPECT_FALSE(scene.carrier->startMoving());
    const glm::vec3 figureNear = Figure(*hostage).transform().localPosition();

    StepSeconds(0.15);
    EXPECT_TRUE(recruit->gameObject().activeSelf()) << "shown at 1.5 s";
    EXPECT_FALSE(Figure(*hostage).activeSelf());
    EXPECT_EQ(scene.LivingSoliders().size(), 6u);
    EXPECT_TRUE(scene.carrier->startMoving());
    EXPECT_LT(glm::distance(figureNear, recruit->transform().localPosition()), 1.0f)
        << "the figure walked to the soldier's place";
    StepSeconds(0.3);
    EXPECT_EQ(CheckFormation(scene), "");
    EXPECT_EQ(HostageLines(LogLevel::Error), 0u);
    EXPECT_EQ(HostageLines(LogLevel::Warning), 0u);
}

TEST_F(HostageTest, InitTiesASavedHostageUpAgainAndItCanBeSavedOnceMore) {
    Hostage* hostage = MakeHostage();
    StartRun();
    for (int round = 0; round < 2; ++round) {
        hostage->DoSave();
        StepSeconds(2.0);
        ASSERT_FALSE(Figure(*hostage).activeSelf()) << "round " << round;
        hostage->transform().localPosition({5.0f, 0.0f, 0.0f});  // pushed by the squad
        hostage->Init();
        ExpectTiedUp(*hostage, "after Init, round " + std::to_string(round));
        EXPECT_EQ(hostage->transform().localPosition(), kHostageAt);
    }
    EXPECT_EQ(scene.manager->aliveSolidersCount(), 7);
}

TEST_F(HostageTest, TheRefreshOfTheShownMapCollectsASavedHostageWhoseOwnObjectIsHidden) {
    // The figure is the hostage's own object: the join hides the hostage itself.
    GameObject* object = world.CreateObject("Hostage", &map->transform(), false);
    object->transform().localPosition(kHostageAt);
    GameObject* rope = world.CreateObject("Rope", &object->transform());
    Hostage* hostage = object->AddComponent<Hostage>();
    hostage->hostage = object;
    hostage->shengzi = rope;
    hostage->joinPoint = join;
    object->SetActive(true);
    GameObject* otherMap = world.CreateObject("OtherMap");
    Step();
    StartRun();
    hostage->DoSave();
    StepSeconds(2.0);
    ASSERT_FALSE(object->activeInHierarchy());

    LivingEntity* registry = LivingEntity::instance(world);
    ASSERT_NE(registry, nullptr);
    otherMap->SetActive(false);
    registry->UpdateAllLivingEntity();
    ASSERT_EQ(registry->allHostages.size(), 1u) << "the shown map's hidden hostage";
    EXPECT_EQ(registry->allHostages[0], hostage);
    registry->InitAllLivingEntity();
    EXPECT_TRUE(object->activeInHierarchy());
    EXPECT_FALSE(hostage->isSaved());
    EXPECT_EQ(object->transform().parent(), &map->transform());
    EXPECT_NEAR(glm::distance(object->transform().localPosition(), kHostageAt), 0.0f, 1e-4f);

    // Saved and hidden again, while its map is not the shown one: left alone.
    hostage->DoSave();
    StepSeconds(2.0);
    map->SetActive(false);
    otherMap->SetActive(true);
    registry->UpdateAllLivingEntity();
    EXPECT_TRUE(registry->allHostages.empty());
}

TEST_F(HostageTest, AReplayOfTheMapAfterAWinBringsTheHostageBackTiedUp) {
    Hostage* hostage = MakeHostage();
    StartRun();
    hostage->DoSave();
    StepSeconds(2.0);
    Win();
    StepSeconds(4.0);
    scene.level->Restart();
    Step();
    ExpectTiedUp(*hostage, "after the restart");
    EXPECT_EQ(scene.manager->aliveSolidersCount(), 5) << "the squad is rebuilt without it";
    for (Transform* child : scene.carrier->transform().children())
        EXPECT_NE(&child->gameObject(), &Figure(*hostage)) << "the figure left the carrier";
}

// A join still walking when the run ends: after a win, a loss or a restart it must not set
// the carrier moving; after a win it must not pull the lined-up winners back; after a
// restart nothing of it is shown.
TEST_F(HostageTest, AJoinThatEndsAfterTheRunDidLeavesTheSquadWhereTheEndPutIt) {
    enum class End { Win, Loss, Restart };
    const std::pair<End, const char*> cases[] = {
        {End::Win, "win"}, {End::Loss, "loss"}, {End::Restart, "restart"}};
    for (auto [end, name] : cases) {
        Hostage* hostage = MakeHostage();
        StartRun();
        hostage->DoSave();
        Solider* recruit = HiddenSolider();
        ASSERT_NE(recruit, nullptr) << name;
        StepSeconds(0.5);
        std::vector<Solider*> winners;
        switch (end) {
            case End::Win:
                Win();
                for (const Ref<Solider>& s : scene.manager->allSoliders) winners.push_back(s.Get());
                break;
            case End::Loss:
                scene.level->GameFail();
                break;
            case End::Restart:  // the fail screen's button, pressed quickly
                scene.level->GameFail();
                scene.level->Restart();
                break;
        }
        StepSeconds(0.3);  // the winners are in line
        // Under the carrier, which carries them on: their local places stay.
        std::vector<glm::vec3> lineUp;
        for (Solider* s : winners) lineUp.push_back(s->transform().localPosition());
        StepSeconds(1.5);
        EXPECT_FALSE(scene.carrier->startMoving()) << name;
        for (size_t i = 0; i < winners.size(); ++i) {
            EXPECT_NEAR(glm::distance(winners[i]->transform().localPosition(), lineUp[i]), 0.0f,
                        1e-3f)
                << name << ": winner " << i << " left its column";
        }
        if (end == End::Restart) {
            ExpectTiedUp(*hostage, name);
            // Every soldier shown is one of the new squad: the recruit stayed in its pool
            // or was handed out again to the new squad.
            EXPECT_EQ(world.FindAll<Solider>().size(), 5u) << name;
            EXPECT_EQ(HiddenSolider(), nullptr) << name;
        }
        // Each case ends with a fresh attempt on a fresh map.
        scene.level->Restart();
        StepSeconds(4.0);
        world.DestroyImmediate(&hostage->gameObject());
        EXPECT_FALSE(scene.carrier->startMoving()) << name;
    }
}

// A bullet still flying at the win can free a hostage: the join then leaves the lined-up
// winners in their columns and the carrier standing.
TEST_F(HostageTest, ASaveAfterTheWinLeavesTheLinedUpSquadAlone) {
    Hostage* hostage = MakeHostage();
    StartRun();
    Win();
    StepSeconds(0.3);
    std::vector<std::pair<Solider*, glm::vec3>> lineUp;
    for (const Ref<Solider>& s : scene.manager->allSoliders)
        lineUp.emplace_back(s.Get(), s->transform().localPosition());
    ASSERT_EQ(lineUp.size(), 5u);
    hostage->DoSave();
    StepSeconds(2.0);
    for (auto [solider, place] : lineUp)
        EXPECT_NEAR(glm::distance(solider->transform().localPosition(), place), 0.0f, 1e-3f);
    EXPECT_FALSE(scene.carrier->startMoving());
}

// The save needs a soldier: when the squad has no template or the pool is at its cap, one
// line says so and the hostage stays tied up for the next bullet.
TEST_F(HostageTest, ASaveWhoseSoliderIsRefusedLeavesTheHostageTiedUp) {
    Hostage* hostage = MakeHostage();
    StartRun();
    std::vector<bool> states;
    hostage->onStateChange.Subscribe([&](bool saved) { states.push_back(saved); });

    const ObjectTemplate full = scene.soliderTemplate;
    scene.manager->soliderTemplate = ObjectTemplate();
    hostage->DoSave();
    ExpectTiedUp(*hostage, "no template");
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(HostageLines(LogLevel::Error), 1u);
    EXPECT_EQ(scene.manager->aliveSolidersCount(), 5);

    GameObject* light = world.CreateTemplate("Recruit");
    light->AddComponent<Solider>();
    scene.manager->soliderTemplate = world.FindTemplate("Recruit");
    ObjectPoolManager* pools = ObjectPoolManager::Instance(world);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_NE(pools->Spawn(scene.manager->soliderTemplate, glm::vec3(0.0f),
                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f),
                  nullptr);
    }
    logs.Clear();
    hostage->DoSave();
    ExpectTiedUp(*hostage, "pool at its cap");
    EXPECT_EQ(HostageLines(LogLevel::Warning), 1u);
    EXPECT_EQ(HostageLines(LogLevel::Error), 0u);
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u) << "the pool's own line";
    EXPECT_EQ(scene.manager->aliveSolidersCount(), 5);

    scene.manager->soliderTemplate = full;
    logs.Clear();
    hostage->DoSave();
    EXPECT_TRUE(hostage->isSaved()) << "the next try succeeds";
    EXPECT_EQ(scene.manager->aliveSolidersCount(), 6);
    EXPECT_EQ(HostageLines(LogLevel::Warning) + HostageLines(LogLevel::Error), 0u);
}

TEST_F(HostageTest, ASaveWithoutItsFigureRopeOrJoinPointIsRefusedWithOneLine) {
    Hostage* hostage = MakeHostage();
    StartRun();
    hostage->joinPoint = nullptr;
    hostage->DoSave();
    EXPECT_FALSE(hostage->isSaved());
    EXPECT_EQ(HostageLines(LogLevel::Error), 1u);
    EXPECT_EQ(scene.manager->aliveSolidersCount(), 5);
    EXPECT_TRUE(Rope(*hostage).activeSelf());
}

TEST_F(HostageTest, EveryWriteOfIsSavedRaisesTheChangeAndWritesTheAnimation) {
    Hostage* hostage = MakeHostage();
    int raised = 0;
    hostage->onStateChange.Subscribe([&](bool) { ++raised; });
    hostage->isSaved(false);
    hostage->isSaved(false);
    EXPECT_EQ(raised, 2);
    hostage->GetComponent<Animator>()->SetBool(Hostage::kIsSavedParameter, true);
    hostage->isSaved(false);
    EXPECT_FALSE(AnimSaved(*hostage)) << "the same value is written again";
}

}  // namespace
}  // namespace ss::test

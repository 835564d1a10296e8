// Soldiers joining and dying, with five points a side: where a newcomer is filed, how the
// formation closes a gap, and the alive count with its all-dead event.
#include <gtest/gtest.h>

#include <algorithm>

#include "squad_test_util.h"

namespace ss::test {
namespace {

// Sends soldiers into and out of a laid-out squad and reads back where the others end up, using
// the text form of a formation. Three tables share one pattern: lay the formation, note the alive
// count, make one call to the manager, then compare the text, the invariants and the change in the
// count. Joining chooses the side by strength, buying chooses it by the parity of
// createSoliderCount, and a death names its victim by position in the filed list. The single tests
// cover calls nested inside a call, repeated deaths, and soldiers that belong to no bucket.
struct JoinCase {
    const char* what;
    const char* before;
    const char* after;
};

// A side's strength includes its stacks: with Lg0=0 1 against Rg0=0 and Rm0=2 it is 2 to 3, so the
// left gets the soldier. When the chosen row already ends on point 4, as 2 3 4 does, it first
// slides in to 1 2 3 and the newcomer takes 4.
const JoinCase kAddCases[] = {
    {"a tie goes right", "Lg0=0 1 2; Rg0=0 1 2", "Lg0=0 1 2; Rg0=0 1 2 3"},
    {"the weaker left side gets it", "Lg0=0 1; Rg0=0 1 2", "Lg0=0 1 2; Rg0=0 1 2"},
    {"stacked soldiers count for their side", "Lg0=0 1; Rg0=0; Rm0=2", "Lg0=0 1 2; Rg0=0; Rm0=2"},
    {"a row on the outer points moves in for it",
     "Lg0=0 1 2 3 4; Lg1=2 3 4; Rg0=0 1 2 3 4; Rg1=0 1 2 3",
     "Lg0=0 1 2 3 4; Lg1=1 2 3 4; Rg0=0 1 2 3 4; Rg1=0 1 2 3"},
    {"it takes the point after the row's last soldier", "Lg0=1 2; Rg0=0 1 2",
     "Lg0=1 2 3; Rg0=0 1 2"},
    {"the first row with room, front to back", "Lg0=0 1 2 3 4; Lg1=0; Rg0=0 1 2 3 4; Rg1=0 1",
     "Lg0=0 1 2 3 4; Lg1=0 1; Rg0=0 1 2 3 4; Rg1=0 1"},
    {"an empty row takes it on point 0", "Lg0=0 1 2 3 4; Lg1=; Rg0=0 1 2 3 4; Rm0=1",
     "Lg0=0 1 2 3 4; Lg1=0; Rg0=0 1 2 3 4; Rm0=1"},
    {"all full: a new left row even when the right is weaker",
     "Lg0=0 1 2 3 4; Lg1=0 1 2 3 4; Rg0=0 1 2 3 4",
     "Lg0=0 1 2 3 4; Lg1=0 1 2 3 4; Lg2=0; Rg0=0 1 2 3 4"},
    {"an empty squad: a new left row", "", "Lg0=0"},
};

class AddSoliderTest : public SquadTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(AddSoliderTest, FilesTheNewcomer) {
    const JoinCase& c = GetParam();
    Lay(scene, c.before);
    const int alive = manager().aliveSolidersCount();
    Solider* newcomer = scene.NewSolider();
    // The newcomer is handed over detached and marked dead, so that the checks on isDead and the
    // parent prove AddSolider's work and not the state NewSolider left.
    newcomer->transform().SetParent(nullptr);
    newcomer->isDead = true;
    manager().AddSolider(newcomer);
    EXPECT_EQ(Describe(scene), c.after) << c.what;
    EXPECT_EQ(CheckFormation(scene), "");
    EXPECT_EQ(manager().aliveSolidersCount(), alive + 1);
    EXPECT_FALSE(newcomer->isDead);
    EXPECT_EQ(newcomer->transform().parent(), &scene.carrier->transform());
}

INSTANTIATE_TEST_SUITE_P(FivePoints, AddSoliderTest, ::testing::ValuesIn(kAddCases), CaseIndex);

// A newcomer that wakes as it joins the carrier may, in its waking, bring more soldiers
// in (a freed hostage's chain): the squad files it in the row it found for it, whatever
// the others did to the rows meanwhile.
TEST_F(SquadTest, ANewcomerWhoseWakingAddsOthersIsStillFiled) {
    // Runs a burst of nested AddSolider calls from inside the outer one. A manager that held on to
    // a row list or a row count across the change of parent would be working with stale data here.
    class Herald final : public Component {
    public:
        SquadScene* scene = nullptr;

    protected:
        void OnEnable() override {
            for (int i = 0; i < 24; ++i) {
                Solider* other = scene->NewSolider();
                other->transform().SetParent(nullptr);
                scene->manager->AddSolider(other);
            }
        }
    };
    Lay(scene, "");
    const int alive = manager().aliveSolidersCount();
    // The holder is created inactive, so adding Herald does not enable it yet; that leaves time to
    // set its scene pointer, and OnEnable first runs when AddSolider moves the newcomer to the
    // active carrier.
    GameObject* holder = world.CreateObject("holder", nullptr, false);
    Solider* newcomer = scene.NewSolider();
    newcomer->transform().SetParent(&holder->transform());
    newcomer->gameObject().AddComponent<Herald>()->scene = &scene;
    manager().AddSolider(newcomer);
    EXPECT_EQ(manager().aliveSolidersCount(), alive + 25);
    EXPECT_EQ(newcomer->HorizontalNum, 0);
    const std::vector<Solider*> filed = scene.FiledSoliders();
    EXPECT_EQ(std::count(filed.begin(), filed.end(), newcomer), 1);
}

struct UpgradeCase {
    const char* what;
    // Its parity picks the side, whatever the strengths: 5 sends the soldier right, 4 sends it
    // left. The test sets it after Lay, so it need not match the number of soldiers laid out.
    int createSoliderCount;
    const char* before;
    const char* after;
};

const UpgradeCase kUpgradeCases[] = {
    {"odd count: the right side's last row, on the point equal to its size", 5, "Lg0=0 1; Rg0=0 1",
     "Lg0=0 1; Rg0=0 1 2"},
    {"odd count, full last row: a new right row", 5, "Lg0=0 1; Rg0=0 1 2 3 4",
     "Lg0=0 1; Rg0=0 1 2 3 4; Rg1=0"},
    {"even count: the left side", 4, "Lg0=0 1; Rg0=0 1", "Lg0=0 1 2; Rg0=0 1"},
    {"a side with no row gets one", 4, "Rg0=0", "Lg0=0; Rg0=0"},
    {"only the last row counts, not the first with room", 5, "Rg0=0 1; Rg1=0 1 2 3 4",
     "Rg0=0 1; Rg1=0 1 2 3 4; Rg2=0"},
};

class UpgradeSoliderTest : public SquadTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeSoliderTest, FilesTheBoughtSoldierAtTheBack) {
    const UpgradeCase& c = GetParam();
    Lay(scene, c.before);
    manager().createSoliderCount = c.createSoliderCount;
    const int alive = manager().aliveSolidersCount();
    manager().UpgradeSolidersCount();
    EXPECT_EQ(Describe(scene), c.after) << c.what;
    EXPECT_EQ(CheckFormation(scene), "");
    EXPECT_EQ(manager().aliveSolidersCount(), alive + 1);
}

INSTANTIATE_TEST_SUITE_P(FivePoints, UpgradeSoliderTest, ::testing::ValuesIn(kUpgradeCases),
                         CaseIndex);

struct RemoveCase {
    const char* what;
    const char* before;
    // Which filed soldier dies: its position in FiledSoliders().
    int victim;
    const char* after;
};

// A stack comes down when its row's ground list has become empty, and stays up while the row still
// holds soldiers. With Lg0=0 and Lo0=3 the death on point 0 brings two outer soldiers down, to
// points 4 and 3, and leaves one; with a middle stack present, one soldier drops to point 0
// instead.
const RemoveCase kRemoveCases[] = {
    {"the gap closes behind point 1", "Lg0=0 1 2 3", 1, "Lg0=0 1 2"},
    {"the gap closes behind point 2 of a row on 1 to 4", "Lg0=1 2 3 4", 1, "Lg0=1 2 3"},
    {"the last soldier of the list leaves no gap to close", "Lg0=0 1 2", 2, "Lg0=0 1"},
    {"the two lowest outer soldiers land on points 4 and 3", "Lg0=0; Lo0=3", 0, "Lg0=4 3; Lo0=1"},
    {"a single outer soldier lands on point 4", "Rg0=0; Ro0=1", 0, "Rg0=4"},
    {"a middle stack drops its bottom soldier onto point 0", "Lg0=0; Lm0=2", 0, "Lg0=0; Lm0=1"},
    {"the middle stack wins over the outer one", "Lg0=0; Lm0=1; Lo0=2", 0, "Lg0=0; Lo0=2"},
    {"a row that still holds soldiers keeps its outer stack", "Lg0=3 4; Lo0=2", 0, "Lg0=3; Lo0=2"},
    {"an outer soldier leaves its stack", "Lg0=3 4; Lo0=3", 3, "Lg0=3 4; Lo0=2"},
    {"a middle soldier leaves its stack", "Rg0=0 1; Rm0=3", 2, "Rg0=0 1; Rm0=2"},
    {"a later row is unaffected", "Lg0=0 1; Lg1=0 1 2", 3, "Lg0=0 1; Lg1=0 1"},
};

class RemoveSoliderTest : public SquadTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveSoliderTest, ClosesTheFormation) {
    const RemoveCase& c = GetParam();
    Lay(scene, c.before);
    const int alive = manager().aliveSolidersCount();
    // The list puts a row's ground soldiers before its stack, so in Lg0=3 4; Lo0=3 number 3 is the
    // middle of the outer stack. The pointer is taken before the call because the victim leaves
    // the list.
    Solider* victim = scene.FiledSoliders().at(static_cast<size_t>(c.victim));
    manager().RemoveSolider(victim);
    EXPECT_EQ(Describe(scene), c.after) << c.what;
    EXPECT_EQ(CheckFormation(scene), "");
    EXPECT_EQ(manager().aliveSolidersCount(), alive - 1);
    EXPECT_TRUE(victim->isDead);
    EXPECT_EQ(victim->transform().parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FivePoints, RemoveSoliderTest, ::testing::ValuesIn(kRemoveCases),
                         CaseIndex);

using RosterTest = SquadTest;

TEST_F(RosterTest, RemovingFromAStackLowersTheIndexesAboveIt) {
    Lay(scene, "Lg0=0 1; Lm0=3");
    manager().RemoveSolider(scene.FiledSoliders()[3]);  // the middle of the stack
    EXPECT_EQ(scene.Indexes(SquadSide::Left, Bucket::Mid, 0), (std::vector<int>{0, 1}));
}

TEST_F(RosterTest, ASecondDeathOnlyWarnsAndCountsOnce) {
    Lay(scene, "Lg0=0 1");
    Solider* victim = scene.FiledSoliders()[0];
    manager().RemoveSolider(victim);
    manager().RemoveSolider(victim);
    EXPECT_EQ(manager().aliveSolidersCount(), 1);
    EXPECT_EQ(logs.Lines(LogLevel::Warning), (std::vector<std::string>{"士兵已经死亡"}));
    EXPECT_EQ(Describe(scene), "Lg0=0");
}

TEST_F(RosterTest, TheLastDeathRaisesAllDeadOnceAndEveryLaterOneAgain) {
    Lay(scene, "Lg0=0; Rg0=0");
    int raised = 0;
    manager().onAllSoliderDead.Subscribe([&] { ++raised; });
    manager().RemoveSolider(scene.FiledSoliders()[0]);
    EXPECT_EQ(raised, 0);
    // Fetched again: after the first death the other soldier has moved up to position 0.
    Solider* last = scene.FiledSoliders()[0];
    manager().RemoveSolider(last);
    EXPECT_EQ(raised, 1);
    manager().RemoveSolider(last);  // a dead soldier again: only the warning
    EXPECT_EQ(raised, 1);
    // The event is not tied to reaching exactly zero: this call takes the count from 0 to -1 and
    // raises it again.
    manager().RemoveSolider(scene.NewSolider());  // one in no bucket still counts down
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(manager().aliveSolidersCount(), -1);
}

TEST_F(RosterTest, ASoldierInNoBucketStillDiesAndStartsNoLayout) {
    Lay(scene, "Lg0=0 1");
    Solider* stray = scene.NewSolider();
    // Row 3 does not exist in this formation, so the search for the stray's row has to come up
    // empty without disturbing the soldiers who are filed.
    stray->HorizontalNum = 3;
    manager().RemoveSolider(stray);
    EXPECT_TRUE(stray->isDead);
    EXPECT_EQ(stray->transform().parent(), nullptr);
    EXPECT_EQ(Describe(scene), "Lg0=0 1");
    EXPECT_EQ(CheckFormation(scene), "");
}

}  // namespace
}  // namespace ss::test

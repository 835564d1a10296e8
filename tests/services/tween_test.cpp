// The tween service: eases, start order, kill, punch, time scale, destroyed targets.
#include <cstring>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "alloc_counter.h"
#include "engine/services.h"
#include "platform/scene.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

class TweenTest : public WorldFixture {
protected:
    TweenTest() : tweens(InstallTweens(world)) {}

    Transform& Node(const char* name = "node") { return world.CreateObject(name)->transform(); }

    Tweens& tweens;
};

TweenTarget KeyTarget(const void* key) {
    TweenTarget target;
    target.key = key;
    return target;
}

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

TEST(EaseTest, FixedPointsOfEachCurve) {
    const EaseCase cases[] = {
        {Ease::Linear, 0.0f, 0.0f},
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::Linear, 1.0f, 1.0f},
        {Ease::OutQuad, 0.0f, 0.0f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::OutQuad, 1.0f, 1.0f},
        {Ease::OutBack, 0.0f, 0.0f},
        {Ease::OutBack, 1.0f, 1.0f},
        // 1 + 2.70158 * (-0.5)^3 + 1.70158 * 0.25
        {Ease::OutBack, 0.5f, 1.0876975f},
        // Past the end on the way, back on it at 1.
        {Ease::OutBack, 0.7f, 1.0801995f},
    };
    for (const EaseCase& c : cases) {
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f)
            << "ease " << static_cast<int>(c.ease) << " at t=" << c.t;
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadOverTheScaledClock) {
    Transform& node = Node();
    tweens.LocalMoveX(node, 10.0f, 1.0f);
    Step(1);  // started before this frame: the first frame counts
    StepSeconds(0.5 - kFrame);
    EXPECT_NEAR(node.localPosition().x, 7.5f, 0.05f);  // out-quad at one half
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(node.localPosition().x, 10.0f);
    EXPECT_EQ(tweens.runningCount(), 0);
}

TEST_F(TweenTest, LaterMoveWinsWhileBothRunAndTheNodeEndsOnItsTarget) {
    Transform& node = Node();
    tweens.LocalMove(node, {10.0f, 0.0f, 0.0f}, 0.1f, Ease::Linear);
    StepSeconds(0.05);
    tweens.LocalMove(node, {0.0f, 0.0f, -4.0f}, 0.1f, Ease::Linear);
    const glm::vec3 start = node.localPosition();
    EXPECT_NEAR(start.x, 5.0f, 1e-3f);
    Step(2);
    // The node follows the second one only: x heads for 0 from where the second began,
    // never toward the first one's 10. The first, no longer than the second and
    // overwritten at every step, could never show again: it ended when the second began.
    const float progress = 2.0f * kFrame / 0.1f;
    EXPECT_EQ(tweens.runningCount(), 1);
    EXPECT_NEAR(node.localPosition().x, start.x * (1.0f - progress), 1e-3f);
    EXPECT_NEAR(node.localPosition().z, -4.0f * progress, 1e-3f);
    StepSeconds(0.1);
    EXPECT_EQ(node.localPosition(), glm::vec3(0.0f, 0.0f, -4.0f));
    EXPECT_EQ(tweens.runningCount(), 0);
}

TEST_F(TweenTest, AnOlderLongerTweenTakesOverWhenTheLaterEnds) {
    Transform& node = Node();
    tweens.LocalMoveX(node, 10.0f, 0.5f, Ease::Linear);
    Step(1);
    tweens.LocalMoveX(node, -1.0f, 0.1f, Ease::Linear);
    StepSeconds(0.1);
    EXPECT_EQ(node.localPosition().x, -1.0f);
    Step(1);
    EXPECT_GT(node.localPosition().x, 0.0f);  // nothing stopped the first one
    StepSeconds(0.5);
    EXPECT_EQ(node.localPosition().x, 10.0f);
}

// A move that a newer one overwrites may only end early where nothing could tell: the same
// random moves run in two worlds, one of which starts a do-nothing value tween (game code
// that could look at the nodes mid-pass, and outlasting any move) before every move, so
// that no move ends early there (the tests below hold that rule). Both worlds also run
// the same tweens that look at a node at every step for a while, and the same completions
// that start moves in mid-pass. The nodes must stand in the same place after every frame,
// and the lookers must have seen the same, to the bit: a few nodes with many moves each,
// then more nodes than the service reserves room for.
TEST(SupersededMoveTest, EndingThemEarlyLeavesEveryNodeWhereRunningThemAllWould) {
    struct Run {
        Run(bool watch, int nodeCount) : tweens(InstallTweens(world)), watched(watch) {
            for (int i = 0; i < nodeCount; ++i)
                nodes.push_back(&world.CreateObject("node")->transform());
            watcher = world.CreateObject("watcher");
        }
        void Move(size_t node, glm::vec3 to, float duration, Ease ease) {
            if (watched) tweens.Value(watcher, 0.0f, 1.0f, 1.0f, [](float) {});
            tweens.LocalMove(*nodes[node], to, duration, ease);
        }
        void Look(size_t node, float duration) {
            tweens.Value(watcher, 0.0f, 1.0f, duration,
                         [this, node](float) { seen.push_back(nodes[node]->localPosition()); });
        }
        void MoveLater(float delay, size_t node, glm::vec3 to, float duration, Ease ease) {
            tweens.Value(
                watcher, 0.0f, 1.0f, delay, [](float) {},
                [this, node, to, duration, ease] { Move(node, to, duration, ease); });
        }
        World world;
        Tweens& tweens;
        bool watched;
        std::vector<Transform*> nodes;
        GameObject* watcher = nullptr;
        std::vector<glm::vec3> seen;
        int mostRunning = 0;
    };
    struct Case {
        int nodes;
        int frames;
        int mostStartsAFrame;
    };
    const float durations[] = {0.05f, 0.1f, 0.15f, 0.15f, 0.4f};
    const Ease eases[] = {Ease::OutQuad, Ease::Linear, Ease::OutBack};
    for (const Case c : {Case{4, 600, 4}, Case{1500, 90, 800}}) {
        Run plain(false, c.nodes);
        Run watched(true, c.nodes);
        std::mt19937 random(19);
        for (int frame = 0; frame < c.frames; ++frame) {
            const auto starts = random() % static_cast<unsigned>(c.mostStartsAFrame);
            for (unsigned s = 0; s < starts; ++s) {
                const size_t node = random() % plain.nodes.size();
                const glm::vec3 to(static_cast<float>(random() % 21) - 10.0f,
                                   static_cast<float>(random() % 5),
                                   -static_cast<float>(random() % 40));
                const float duration = durations[random() % 5];
                const Ease ease = eases[random() % 3];
                switch (random() % 8) {
                    case 0: {
                        const float lookFor = durations[random() % 5];
                        plain.Look(node, lookFor);
                        watched.Look(node, lookFor);
                        break;
                    }
                    case 1: {
                        const float delay = durations[random() % 5];
                        plain.MoveLater(delay, node, to, duration, ease);
                        watched.MoveLater(delay, node, to, duration, ease);
                        break;
                    }
                    default:
                        plain.Move(node, to, duration, ease);
                        watched.Move(node, to, duration, ease);
                }
            }
            for (Run* run : {&plain, &watched}) {
                FrameDriver::Tick(run->world, 1.0f / 60.0f);
                run->mostRunning = std::max(run->mostRunning, run->tweens.runningCount());
            }
            for (size_t n = 0; n < plain.nodes.size(); ++n) {
                const glm::vec3 a = plain.nodes[n]->localPosition();
                const glm::vec3 b = watched.nodes[n]->localPosition();
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                    << c.nodes << " nodes: node " << n << " at frame " << frame;
            }
        }
        ASSERT_EQ(plain.seen.size(), watched.seen.size()) << c.nodes << " nodes";
        EXPECT_EQ(std::memcmp(plain.seen.data(), watched.seen.data(),
                              plain.seen.size() * sizeof(glm::vec3)),
                  0)
            << c.nodes << " nodes";
        // Only the watched world ran every move to its end (its watchers count too).
        EXPECT_LT(plain.mostRunning * 2, watched.mostRunning)
            << c.nodes << " nodes: " << plain.mostRunning << " and " << watched.mostRunning;
    }
}

// What may look at a node between an older move and a newer one keeps the older running:
// game code (a value or colour setter, a completion) and a world move, which reads the
// node's parents.
TEST_F(TweenTest, AnythingThatCouldSeeTheOlderMoveKeepsItRunning) {
    struct Case {
        const char* name;
        std::function<void(Tweens&, Transform& child, GameObject& owner)> start;
    };
    const Case cases[] = {
        {"value setter",
         [](Tweens& t, Transform&, GameObject& owner) {
             t.Value(&owner, 0.0f, 1.0f, 1.0f, [](float) {});
         }},
        {"colour setter",
         [](Tweens& t, Transform&, GameObject& owner) {
             t.Color(KeyTarget(&owner), glm::vec4(0.0f), glm::vec4(1.0f), 1.0f,
                     [](const glm::vec4&) {});
         }},
        {"completion",
         [](Tweens& t, Transform&, GameObject& owner) {
             t.Scale(owner.transform(), glm::vec3(2.0f), 1.0f, [] {});
         }},
        {"world move of a child",
         [](Tweens& t, Transform& child, GameObject&) { t.Move(child, glm::vec3(1.0f), 1.0f); }},
    };
    for (const Case& c : cases) {
        Transform& node = Node();
        Transform& child = Node("child");
        child.SetParent(&node, false);
        GameObject* owner = world.CreateObject("owner");
        tweens.LocalMove(node, glm::vec3(10.0f, 0.0f, 0.0f), 0.2f, Ease::Linear);
        Step(1);
        c.start(tweens, child, *owner);
        tweens.LocalMove(node, glm::vec3(0.0f, 0.0f, -4.0f), 0.2f, Ease::Linear);
        EXPECT_EQ(tweens.runningCount(), 3) << c.name;
        tweens.Kill(node);
        tweens.Kill(child);
        tweens.Kill(static_cast<const Object*>(owner));
        tweens.Kill(owner->transform());
        EXPECT_EQ(tweens.runningCount(), 0) << c.name;
    }
}

// And what a setter between them sees is the older move's step, not the frame before's.
TEST_F(TweenTest, ASetterBetweenTwoMovesSeesTheOlderOnesStep) {
    Transform& node = Node();
    GameObject* owner = world.CreateObject("owner");
    std::vector<float> seen;
    tweens.LocalMove(node, glm::vec3(12.0f, 0.0f, 0.0f), 0.5f, Ease::Linear);
    Step(1);
    tweens.Value(owner, 0.0f, 1.0f, 0.5f, [&](float) { seen.push_back(node.localPosition().x); });
    tweens.LocalMove(node, glm::vec3(-1.0f, 0.0f, 0.0f), 0.5f, Ease::Linear);
    Step(3);
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < seen.size(); ++i) {
        const float older = 12.0f * static_cast<float>(i + 2) * kFrame / 0.5f;
        EXPECT_NEAR(seen[i], older, 1e-3f) << "step " << i;
    }
    EXPECT_LT(node.localPosition().x, 1.0f);  // the newer one still wins
}

// A move started by a completion in mid-pass first steps in the next frame, while an older
// move later in the pass still steps in this one.
TEST_F(TweenTest, AMoveStartedInMidPassLeavesTheOlderItsStepInThatFrame) {
    Transform& node = Node();
    GameObject* owner = world.CreateObject("owner");
    tweens.Value(
        owner, 0.0f, 1.0f, 3.0f * kFrame, [](float) {},
        [&] { tweens.LocalMove(node, glm::vec3(-1.0f, 0.0f, 0.0f), 0.5f, Ease::Linear); });
    tweens.LocalMove(node, glm::vec3(12.0f, 0.0f, 0.0f), 0.5f, Ease::Linear);
    Step(3);
    EXPECT_NEAR(node.localPosition().x, 12.0f * 3.0f * kFrame / 0.5f, 1e-3f);
    Step(1);
    EXPECT_LT(node.localPosition().x, 12.0f * 3.0f * kFrame / 0.5f);  // the newer one's
}

TEST_F(TweenTest, AxisTweensLeaveTheOtherAxesToOthers) {
    Transform& node = Node();
    tweens.LocalMoveY(node, 2.0f, 0.2f);
    tweens.LocalMoveZ(node, -3.0f, 0.2f);
    StepSeconds(0.25);
    EXPECT_EQ(node.localPosition(), glm::vec3(0.0f, 2.0f, -3.0f));
}

TEST_F(TweenTest, KillStopsWhereItStandsWithoutCompleting) {
    Transform& node = Node();
    Transform& other = Node("other");
    int completions = 0;
    tweens.Scale(node, glm::vec3(3.0f), 0.5f, [&] { ++completions; });
    tweens.LocalMove(node, glm::vec3(5.0f), 0.5f, [&] { ++completions; });
    tweens.LocalMove(other, glm::vec3(1.0f), 0.2f, [&] { ++completions; });
    StepSeconds(0.1);
    const glm::vec3 scale = node.localScale();
    EXPECT_EQ(tweens.Kill(node), 2);
    StepSeconds(0.6);
    EXPECT_EQ(node.localScale(), scale);
    EXPECT_EQ(completions, 1);  // only the other node's tween
    EXPECT_EQ(other.localPosition(), glm::vec3(1.0f));
}

// A routine waiting as long as a tween resumes in the frame the tween lands, and tweens
// advance first: a stack refreshed 0.1 s after a 0.1 s ground move aims at the end.
TEST_F(TweenTest, ARoutineWaitingAsLongAsATweenSeesItsEndValue) {
    class Follower final : public Component {
    public:
        Transform* leader = nullptr;
        std::vector<float> seen;
        Routine FollowAfter(float seconds) {
            co_await WaitForSeconds(seconds);
            seen.push_back(leader->localPosition().x);
        }
    };
    for (const float duration : {0.1f, 0.25f, 0.5f}) {
        Transform& node = Node();
        auto* follower = world.CreateObject("follower")->AddComponent<Follower>();
        follower->leader = &node;
        tweens.LocalMoveX(node, 4.0f, duration);
        follower->StartRoutine(follower->FollowAfter(duration));
        StepSeconds(duration + 0.05);
        EXPECT_EQ(follower->seen, std::vector<float>{4.0f}) << duration << " s";
    }
}

TEST_F(TweenTest, PunchSpringsOutAndEndsExactlyOnItsStartScale) {
    Transform& node = Node();
    node.localScale(glm::vec3(1.2f, 0.8f, 1.0f));
    tweens.PunchScale(node, glm::vec3(0.3f), 0.2f, 10, 1.0f);
    float largest = 0.0f;
    float smallest = 10.0f;
    for (int i = 0; i < 11; ++i) {
        Step(1);
        largest = std::max(largest, node.localScale().z);
        smallest = std::min(smallest, node.localScale().z);
    }
    EXPECT_GT(largest, 1.1f);    // it did spring out
    EXPECT_LT(smallest, 0.99f);  // and back past its rest with elasticity 1
    Step(3);
    EXPECT_EQ(node.localScale(), glm::vec3(1.2f, 0.8f, 1.0f));
    EXPECT_EQ(tweens.runningCount(), 0);
}

TEST_F(TweenTest, TimeScaleZeroFreezesTweensAndOneResumesThem) {
    Transform& node = Node();
    int completions = 0;
    tweens.LocalMoveX(node, 1.0f, 0.2f, {Ease::Linear, [&] { ++completions; }});
    Step(3);
    const float frozenAt = node.localPosition().x;
    world.time().timeScale(0.0f);
    Step(60);
    EXPECT_EQ(node.localPosition().x, frozenAt);
    EXPECT_EQ(completions, 0);
    world.time().timeScale(1.0f);
    StepSeconds(0.2);
    EXPECT_EQ(node.localPosition().x, 1.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ColourTargetThatStopsBeingAliveEndsSilently) {
    bool alive = true;
    glm::vec4 colour(1.0f);
    int completions = 0;
    TweenTarget target = KeyTarget(&colour);
    target.alive = [&alive] { return alive; };
    tweens.Color(
        std::move(target), colour, glm::vec4(0.0f), 0.5f, [&](const glm::vec4& c) { colour = c; },
        [&] { ++completions; });
    Step(3);
    alive = false;
    const glm::vec4 at = colour;
    StepSeconds(0.6);
    EXPECT_EQ(colour, at);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.runningCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetEndsSilently) {
    GameObject* object = world.CreateObject("doomed");
    int completions = 0;
    tweens.LocalMove(object->transform(), glm::vec3(1.0f), 0.1f, [&] { ++completions; });
    Step(1);
    world.Destroy(object);
    Step(1);
    StepSeconds(0.2);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.runningCount(), 0);
}

TEST_F(TweenTest, ValueTweenStepsTheSetterAndEndsWithItsOwner) {
    GameObject* owner = world.CreateObject("counter");
    std::vector<float> steps;
    tweens.Value(
        owner, 0.0f, 100.0f, 0.5f, [&](float v) { steps.push_back(v); }, Ease::Linear);
    StepSeconds(0.6);
    ASSERT_GE(steps.size(), 30u);
    EXPECT_NEAR(steps.front(), 100.0f * kFrame / 0.5f, 1e-3f);  // started before frame 1
    EXPECT_EQ(steps.back(), 100.0f);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

    steps.clear();
    tweens.Value(owner, 0.0f, 1.0f, 0.5f, [&](float v) { steps.push_back(v); });
    Step(2);
    EXPECT_EQ(steps.size(), 2u);
    world.Destroy(owner);
    Step(1);
    const size_t before = steps.size();
    StepSeconds(0.5);
    EXPECT_EQ(steps.size(), before);
}

TEST_F(TweenTest, LocalRotateTakesTheShortWay) {
    Transform& node = Node();
    node.localEulerAngles({0.0f, 350.0f, 0.0f});
    tweens.LocalRotate(node, {0.0f, 10.0f, 0.0f}, 0.2f, Ease::Linear);
    StepSeconds(0.1);
    const float y = node.localEulerAngles().y;
    // Halfway the short way is 0 (through 360), not 180.
    EXPECT_TRUE(y < 1.0f || y > 359.0f) << y;
    StepSeconds(0.15);
    EXPECT_NEAR(node.localEulerAngles().y, 10.0f, 1e-3f);

    tweens.LocalRotate(node, {-90.0f, 0.0f, 0.0f}, 0.2f);
    StepSeconds(0.25);
    EXPECT_NEAR(node.localEulerAngles().x, 270.0f, 1e-3f);
}

TEST_F(TweenTest, CompletionMayStartTheNextTweenOnTheSameNode) {
    Transform& node = Node();
    bool secondDone = false;
    tweens.LocalMove(node, {0.0f, 0.0f, 1.0f}, 0.1f, [&] {
        tweens.LocalMove(node, {0.0f, 0.0f, 2.0f}, 0.1f, [&] { secondDone = true; });
    });
    StepSeconds(0.3);
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(node.localPosition().z, 2.0f);
}

TEST_F(TweenTest, ASetterThatKillsItsOwnTweenEndsItOnce) {
    GameObject* owner = world.CreateObject("owner");
    Transform& node = Node();
    int steps = 0;
    tweens.LocalMoveX(node, 1.0f, 0.5f);
    // On its last step, where it would also complete.
    tweens.Value(owner, 0.0f, 1.0f, 0.05f, [&](float v) {
        ++steps;
        if (v == 1.0f) tweens.Kill(static_cast<const Object*>(owner));
    });
    StepSeconds(0.2);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(tweens.runningCount(), 1);  // the move goes on, and the count stays true
    StepSeconds(0.5);
    EXPECT_EQ(tweens.runningCount(), 0);
    EXPECT_EQ(node.localPosition().x, 1.0f);
}

TEST_F(TweenTest, RunningTweensAllocateNothingPerFrame) {
    std::vector<Transform*> nodes;
    for (int i = 0; i < 200; ++i) nodes.push_back(&Node());
    for (Transform* n : nodes) tweens.LocalMove(*n, glm::vec3(1.0f), 10.0f);
    Step(2);
    uint64_t before = test::AllocationCount();
    Step(30);
    EXPECT_EQ(test::AllocationCount() - before, 0u);

    // Nor do moves restarted every frame, each ending the one before.
    before = test::AllocationCount();
    for (int frame = 0; frame < 30; ++frame) {
        for (Transform* n : nodes)
            tweens.LocalMove(*n, glm::vec3(static_cast<float>(frame)), 10.0f);
        Step(1);
    }
    EXPECT_EQ(test::AllocationCount() - before, 0u);
    EXPECT_EQ(tweens.runningCount(), 200);
}

}  // namespace
}  // namespace ss

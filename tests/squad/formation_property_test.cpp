// Seeded random sequences of every squad operation, with the formation's invariants checked
// after each step: any sequence a player, a hostage, a shop or an obstacle can produce keeps
// every living soldier in exactly one bucket and the ground rows numbered and within
// capacity.
#include <random>

#include <gtest/gtest.h>

#include "engine/frame_driver.h"
#include "squad_test_util.h"

namespace ss::test {
namespace {

// Count stays last because RunSequence draws from 0 to Count - 1, here 0 to 7. A new operation
// goes before it and needs a case in both StepName and RunSequence, or it would be drawn and do
// nothing.
enum class Step { HeapUp, HeapUpSide, SpreadSide, SpreadMid, Slide, Add, Upgrade, Remove, Count };

const char* StepName(Step step) {
    switch (step) {
        case Step::HeapUp:
            return "HeapUp";
        case Step::HeapUpSide:
            return "HeapUpSide";
        case Step::SpreadSide:
            return "SpreadSideSoliders";
        case Step::SpreadMid:
            return "SpreadMidSoliders";
        case Step::Slide:
            return "SlideSoliders";
        case Step::Add:
            return "AddSolider";
        case Step::Upgrade:
            return "UpgradeSolidersCount";
        case Step::Remove:
            return "RemoveSolider";
        case Step::Count:
            break;
    }
    return "?";
}

// The seed drives the starting fill and every later choice, so a seed and a capacity are enough to
// replay a failing run with the same standard library.
struct Sequence {
    uint32_t seed;
    int capacity;
};

// Runs one random sequence; returns the first broken invariant with the steps that led
// there, or an empty text.
std::string RunSequence(const Sequence& sequence, int steps) {
    World world;
    LogRecorder quiet(world.log());
    SquadSceneOptions options;
    options.pointsPerSide = sequence.capacity;
    std::mt19937 rng(sequence.seed);
    // This is the generator's first draw. It comes before the scene is built because the scene
    // takes the count from its options, and an extra draw ahead of it would change what every seed
    // produces.
    options.createSoliderCount = std::uniform_int_distribution<int>(0, 14)(rng);
    SquadScene scene(world, options);
    // One frame runs before the first check. The loop below ticks none, so its operations follow
    // one another with no time passing between them.
    FrameDriver::Tick(world, 1.0f / 60.0f);
    SolidersManager& m = *scene.manager;

    std::string trail = "fill " + std::to_string(options.createSoliderCount);
    if (std::string problem = CheckFormation(scene); !problem.empty())
        return trail + ": " + problem;
    for (int i = 0; i < steps; ++i) {
        const auto step = static_cast<Step>(
            std::uniform_int_distribution<int>(0, static_cast<int>(Step::Count) - 1)(rng));
        trail += std::string(", ") + StepName(step);
        switch (step) {
            case Step::HeapUp:
                m.HeapUp();
                break;
            case Step::HeapUpSide:
                m.HeapUpSide();
                break;
            case Step::SpreadSide:
                m.SpreadSideSoliders();
                break;
            case Step::SpreadMid:
                m.SpreadMidSoliders();
                break;
            case Step::Slide: {
                static constexpr float kValues[] = {-6, -5, -3, -1, -0.5f, 0, 0.5f, 1, 2, 3, 5, 6};
                // The list mixes both end values, 0, half units and values one unit apart such as
                // 2 and 3, so consecutive draws can give an end move, a single step or no step.
                const float value =
                    kValues[std::uniform_int_distribution<size_t>(0, std::size(kValues) - 1)(rng)];
                trail.append("(").append(std::to_string(value)).append(")");
                m.SlideSoliders(value);
                break;
            }
            case Step::Add: {
                Solider* s = scene.NewSolider();
                // Clearing the parent first hands AddSolider a soldier from outside the squad's
                // hierarchy.
                s->transform().SetParent(nullptr);
                m.AddSolider(s);
                break;
            }
            case Step::Upgrade:
                // The raised count stays for the rest of the run, so each upgrade asks for one
                // more than the one before.
                m.createSoliderCount += 1;
                m.UpgradeSolidersCount();
                break;
            case Step::Remove: {
                const std::vector<Solider*> filed = scene.FiledSoliders();
                // With nobody filed, size() - 1 would wrap round to a huge index. The break leaves
                // only the switch, so the checks below still run for this step.
                if (filed.empty()) break;
                m.RemoveSolider(
                    filed[std::uniform_int_distribution<size_t>(0, filed.size() - 1)(rng)]);
                break;
            }
            case Step::Count:
                break;
        }
        if (std::string problem = CheckFormation(scene); !problem.empty())
            return trail + ": " + problem;
        // CheckFormation looks at the buckets, while this compares them with the manager's own
        // counter, which could drift after an add or a removal.
        if (m.aliveSolidersCount() != static_cast<int>(scene.FiledSoliders().size())) {
            return trail + ": alive count " + std::to_string(m.aliveSolidersCount()) + " but " +
                   std::to_string(scene.FiledSoliders().size()) + " filed";
        }
    }
    return {};
}

TEST(FormationPropertyTest, ThousandsOfRandomSequencesKeepTheInvariants) {
    constexpr int kSequences = 2000;
    constexpr int kSteps = 40;
    // Seeds not divisible by 4 use 5 points. The others run from 3 to 7: seed 20 gives 3 + 0 = 3,
    // and seed 4 gives 3 + 4 = 7.
    for (uint32_t seed = 1; seed <= kSequences; ++seed) {
        // Mostly the game's five points, sometimes narrower or wider sides.
        const int capacity = seed % 4 == 0 ? 3 + static_cast<int>(seed % 5) : 5;
        const std::string failure = RunSequence({seed, capacity}, kSteps);
        ASSERT_EQ(failure, "") << "seed " << seed << ", capacity " << capacity;
    }
}

}  // namespace
}  // namespace ss::test

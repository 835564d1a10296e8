// The steering keys in the game's own scene: a held arrow (or A/D) steers exactly as a
// finger that touches down when the key goes down and moves the same way at the keys'
// speed until it lifts when the key comes up.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "content/state_dump.h"
#include "game_run.h"
#include "squad/soliders_manager.h"

namespace ss::app::test {
namespace {

using nlohmann::ordered_json;

struct Hold {
    const char* key;  // "right", "d", "left" or "a"
    int from, to;     // the frames of the key's down and up
};

// C adds 5000; four buys of "+1 Soldier" (100 + 500 + 1100 + 1900) make a squad of six,
// enough to stack; then the first tap on the track starts the run.
constexpr const char* kStartTap =
    "0.05 key c\n"
    "0.10 down 292 290\n0.12 up 292 290\n0.15 down 292 290\n0.17 up 292 290\n"
    "0.20 down 292 290\n0.22 up 292 290\n0.25 down 292 290\n0.27 up 292 290\n"
    "0.5 down 540 1200\n0.55 up 540 1200\n";
constexpr float kX = 540.0f, kY = 1200.0f;  // the finger's start on the track

std::string KeyScript(const std::vector<Hold>& holds) {
    std::string script = kStartTap;
    for (const Hold& h : holds) {
        script += FrameTime(h.from) + " keydown " + h.key + "\n";
        script += FrameTime(h.to) + " keyup " + h.key + "\n";
    }
    return script;
}

// The finger the keys stand for: down where the key goes down, then the keys' speed in
// pixels each frame of the hold, up where the key comes up.
std::string DragScript(const std::vector<Hold>& holds) {
    const float perFrame = SolidersManager::kKeyDragSpeed * 1080.0f / GameRun::kHz;
    std::string script = kStartTap;
    for (const Hold& h : holds) {
        const std::string key = h.key;
        const float direction = key == "right" || key == "d" ? 1.0f : -1.0f;
        float x = kX;
        script +=
            FrameTime(h.from) + " down " + std::to_string(x) + " " + std::to_string(kY) + "\n";
        for (int frame = h.from + 1; frame < h.to; ++frame) {
            x += direction * perFrame;
            script +=
                FrameTime(frame) + " move " + std::to_string(x) + " " + std::to_string(kY) + "\n";
        }
        script += FrameTime(h.to) + " up " + std::to_string(x) + " " + std::to_string(kY) + "\n";
    }
    return script;
}

// The whole scene's state, less the pointer's own traces in the drag's fields.
ordered_json SceneState(World& world) {
    ordered_json state = content::DumpState(world);
    for (ordered_json& object : state["objects"]) {
        for (ordered_json& component : object["components"]) {
            if (component["type"] != "SolidersManager") continue;
            component["state"].erase("downPos");
            component["state"].erase("isDown");
        }
    }
    return state;
}

TEST(KeySteering, HeldKeysLeaveTheSceneAsTheEquivalentDragDoes) {
    // Right (stack in the middle), a rest, left twice (take the stacks down, stack at the
    // edges), then D and A as the arrows' twins.
    const std::vector<Hold> holds = {
        {"right", 60, 80}, {"left", 100, 112}, {"left", 130, 150}, {"d", 170, 180}, {"a", 200, 215},
    };
    GameRun keys(KeyScript(holds));
    GameRun drag(DragScript(holds));
    ASSERT_TRUE(keys.ok() && drag.ok());
    SolidersManager& squad = *SolidersManager::instance(*keys.world);
    keys.RunTo(0.9);
    drag.RunTo(0.9);
    ASSERT_EQ(squad.aliveSolidersCount(), 6);
    int stackedSeen = 0;
    for (int frame = keys.frames() + 1; frame <= 240; ++frame) {
        keys.Frame();
        drag.Frame();
        stackedSeen = std::max(stackedSeen, squad.CheckMidTopCount() + squad.CheckSideTopCount());
        if (frame % 20 == 0) {
            ASSERT_EQ(SceneState(*keys.world), SceneState(*drag.world)) << "frame " << frame;
        }
    }
    EXPECT_GT(stackedSeen, 0) << "the keys stacked the squad at some point";
}

TEST(KeySteering, APressWithinOneFrameOrBothDirectionsHeldTakesNoStep) {
    GameRun keys(std::string(kStartTap) + "1.0 key right\n1.2 keydown left\n1.2 keydown right\n" +
                 "1.8 keyup left\n1.8 keyup right\n");
    ASSERT_TRUE(keys.ok());
    keys.RunTo(2.0);
    SolidersManager& squad = *SolidersManager::instance(*keys.world);
    EXPECT_EQ(squad.CheckMidTopCount(), 0);
    EXPECT_EQ(squad.CheckSideTopCount(), 0);
}

}  // namespace
}  // namespace ss::app::test

// Every shown map of the game's scene played headless from the default two soldiers, with
// the input scripts in level_scripts/: the winning one reaches the end point with the
// hostages it freed on the way, the losing one (the run steered badly) loses the whole
// squad, and so does a run that is never steered after the start tap. They guard the maps
// against changes that make one unwinnable or one that plays itself.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "engine/frame_driver.h"
#include "engine/scripted_input.h"
#include "level/level_manager.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"
#include "world_fixture.h"

namespace ss::app {
namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr double kTimeLimit = 40.0;

// The script of a run that taps to start and never steers.
constexpr const char* kIdle = "idle";

std::string ReadScript(const std::string& name) {
    if (name == kIdle) return "0.5 down 540 1200\n0.55 up 540 1200\n";
    const std::string path = std::string(SS_SOURCE_DIR) + "/tests/app/level_scripts/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

enum class Outcome { Won, Lost, Undecided };

const char* Name(Outcome outcome) {
    switch (outcome) {
        case Outcome::Won:
            return "won";
        case Outcome::Lost:
            return "lost";
        case Outcome::Undecided:
            break;
    }
    return "undecided";
}

// One run of the shipped scene on a stored level, with what happened on the way for the
// message of a failing case.
struct Play {
    Outcome outcome = Outcome::Undecided;
    int aliveAtEnd = 0;
    std::string shownMap;
    std::string losses;  // the squad's size as it changed: "3 at 2.9 s, z -19.3; ..."
    std::vector<std::string> warnings;
};

Play PlayLevel(int level, const std::string& scriptName) {
    Play play;
    Options options;
    options.headless = true;
    options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
    RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    std::string error;
    std::unique_ptr<World> world = LoadSceneWorld(options, runtime, error);
    EXPECT_NE(world, nullptr) << error;
    if (world == nullptr) return play;
    test::LogRecorder logs(world->log());
    auto script = ScriptedInput::Parse(ReadScript(scriptName), scriptName, error);
    EXPECT_TRUE(script.has_value()) << error;
    if (!script) return play;
    // The level flow reads the stored level before the first frame.
    world->Service<Settings>().SetInt(LevelManager::LevelKey, level);

    LevelManager& flow = *world->FindByPath("/Managers/Level")->GetComponent<LevelManager>();
    SolidersManager& squad = *SolidersManager::instance(*world);
    const Transform& carrier = world->FindByPath("/SolidersParent")->transform();
    GameObject& failScreen = *world->FindByPath("/UI/FailCanvas");
    int alive = -1;
    for (int frame = 1; world->time().time() < kTimeLimit; ++frame) {
        script->Feed(world->input(), static_cast<double>(frame) / 60.0);
        FrameDriver::Tick(*world, kStep);
        if (frame == 1) {
            for (const Ref<GameObject>& ref : flow.maps) {
                const GameObject* map = ref.Get();
                if (map != nullptr && map->activeSelf()) play.shownMap = map->name();
            }
        }
        if (alive >= 0 && squad.aliveSolidersCount() != alive) {
            std::ostringstream line;
            line << squad.aliveSolidersCount() << " at " << world->time().time() << " s, z "
                 << carrier.position().z << "; ";
            play.losses += line.str();
        }
        alive = squad.aliveSolidersCount();
        if (flow.gameSuccess) {
            play.outcome = Outcome::Won;
            break;
        }
        if (failScreen.activeSelf()) {
            play.outcome = Outcome::Lost;
            break;
        }
    }
    play.aliveAtEnd = alive;
    play.warnings = logs.Lines(LogLevel::Warning);
    return play;
}

struct PlayCase {
    const char* map;
    int level;
    const char* script;
    Outcome expected;
    int soldiersAtWin = 0;  // a win frees the map's hostages on the way: at least this many
};

void PrintTo(const PlayCase& c, std::ostream* out) {
    *out << c.map << " with " << (c.script == std::string(kIdle) ? "no steering" : c.script);
}

class LevelPlay : public ::testing::TestWithParam<PlayCase> {};

TEST_P(LevelPlay, TheScriptEndsTheRunAsDesigned) {
    const PlayCase& c = GetParam();
    const Play play = PlayLevel(c.level, c.script);
    EXPECT_EQ(play.shownMap, c.map) << "level " << c.level;
    EXPECT_EQ(play.outcome, c.expected)
        << c.script << " " << Name(play.outcome) << "; the squad: " << play.losses;
    EXPECT_TRUE(play.warnings.empty()) << play.warnings.front();
    if (c.expected == Outcome::Won) {
        EXPECT_GE(play.aliveAtEnd, c.soldiersAtWin) << "the squad: " << play.losses;
    }
}

std::string CaseName(const ::testing::TestParamInfo<PlayCase>& info) {
    std::string name = info.param.script;
    if (name == kIdle) {
        name = info.param.map;
        name[0] = 'm';
        return name + "_idle";
    }
    return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(ShownMaps, LevelPlay,
                         ::testing::Values(PlayCase{"Map1", 0, "map1_win.txt", Outcome::Won, 2},
                                           PlayCase{"Map1", 0, "map1_lose.txt", Outcome::Lost},
                                           PlayCase{"Map1", 0, kIdle, Outcome::Lost},
                                           PlayCase{"Map2", 1, "map2_win.txt", Outcome::Won, 3},
                                           PlayCase{"Map2", 1, "map2_lose.txt", Outcome::Lost},
                                           PlayCase{"Map2", 1, kIdle, Outcome::Lost},
                                           PlayCase{"Map3", 2, "map3_win.txt", Outcome::Won, 3},
                                           PlayCase{"Map3", 2, "map3_lose.txt", Outcome::Lost},
                                           PlayCase{"Map3", 2, kIdle, Outcome::Lost},
                                           PlayCase{"Map4", 3, "map4_win.txt", Outcome::Won, 4},
                                           PlayCase{"Map4", 3, "map4_lose.txt", Outcome::Lost},
                                           PlayCase{"Map4", 3, kIdle, Outcome::Lost},
                                           PlayCase{"Map5", 4, "map5_win.txt", Outcome::Won, 3},
                                           PlayCase{"Map5", 4, "map5_lose.txt", Outcome::Lost},
                                           PlayCase{"Map5", 4, kIdle, Outcome::Lost}),
                         CaseName);

}  // namespace
}  // namespace ss::app

// The map generator: the same request always writes the same file, every generated map
// loads with the game's checks (in the game's scene and as a designer's new map beside the
// designed ones), and a sample of seeds per difficulty is won by the bot and lost by a
// player who never steers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/generate_command.h"
#include "app/map_generator.h"
#include "app/map_trial.h"
#include "app/options.h"
#include "content/content_files.h"
#include "content/game_content.h"
#include "content/scene_loader.h"
#include "engine/runtime.h"

namespace ss::app {
namespace {

using nlohmann::json;

// Checks the generator at three depths. The first tests only compare or parse the text
// GenerateMapText returns, the loading test puts that text through LoadContent among the game's
// own maps, and the trial tests play tracks in a MapTrial opened on the game's scene. Request
// builds the input for all of these, and seed, difficulty, length and attempt number together
// decide the text. The last two tests enter through the command and the option parser instead.
std::string GameScene() {
    return std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
}

// A length left out stays 0, so tests that do not care about it give only seed and difficulty.
MapRequest Request(uint64_t seed, int difficulty, int length = 0) {
    MapRequest request;
    request.seed = seed;
    request.difficulty = difficulty;
    request.length = length;
    return request;
}

TEST(MapGenerator, TheSameRequestWritesTheSameFileAndAnotherSeedAnother) {
    std::set<std::string> distinct;
    for (int difficulty = kLowestDifficulty; difficulty <= kHighestDifficulty; ++difficulty) {
        // Both ends of the 64-bit range and close neighbours: seeds that differ by one must still
        // give different tracks.
        for (const uint64_t seed : {0ull, 1ull, 2ull, 0xFFFFFFFFFFFFFFFFull}) {
            const MapRequest request = Request(seed, difficulty);
            const std::string text = GenerateMapText(request, 0, "Name");
            EXPECT_EQ(text, GenerateMapText(request, 0, "Name")) << seed << " " << difficulty;
            // The second argument is the attempt number, counted from zero. A new attempt at the
            // same seed must give a new track, or trying again after a failed check would gain
            // nothing.
            EXPECT_NE(text, GenerateMapText(request, 1, "Name")) << "attempts share a sub-seed";
            distinct.insert(text);
        }
    }
    // Five difficulties times four seeds make 20 texts. All carry the same map name, so only the
    // track itself can tell them apart.
    EXPECT_EQ(distinct.size(), 20u) << "two requests gave the same track";
}

TEST(MapGenerator, TheTrackRampsWithTheDifficultyAndHonoursTheLength) {
    // Returns the children by value: the parsed document is a temporary, and a reference into it
    // would dangle once the lambda returns.
    auto children = [](const MapRequest& request) {
        return json::parse(GenerateMapText(request, 0, "Name"))["map"]["children"];
    };
    // Gives the z of the first child named Finish, or 0.0 if there is none. A child without a name
    // counts as an empty name and is passed over instead of throwing.
    auto finishZ = [](const json& kids) {
        for (const json& kid : kids)
            if (kid.value("name", "") == "Finish") return kid["position"][2].get<double>();
        return 0.0;
    };
    // Same number of beats: a harder track packs them closer (the track runs toward -z).
    EXPECT_LT(finishZ(children(Request(5, 1, 8))), finishZ(children(Request(5, 5, 8))));
    // Longer: more pieces and a farther finish.
    EXPECT_GT(children(Request(5, 3, 20)).size(), children(Request(5, 3, 4)).size());
    EXPECT_LT(finishZ(children(Request(5, 3, 20))), finishZ(children(Request(5, 3, 4))));
    // Stops one short of the highest difficulty because each step compares d with d + 1; together
    // the steps prove the assumed squad grows strictly with difficulty.
    for (int d = kLowestDifficulty; d < kHighestDifficulty; ++d)
        EXPECT_LT(AssumedSquadSize(d), AssumedSquadSize(d + 1));
}

// The generated file as a designer adds it: in maps/, its name in the scene's list and
// the level manager's, beside the designed maps.
TEST(MapGenerator, GeneratedMapsLoadWithTheGamesChecks) {
    content::ContentFiles designed;
    std::string error;
    ASSERT_TRUE(content::ReadContentFiles(GameScene(), designed, error)) << error;
    for (int difficulty = kLowestDifficulty; difficulty <= kHighestDifficulty; ++difficulty) {
        for (const uint64_t seed : {3ull, 4ull}) {
            const MapRequest request = Request(seed, difficulty);
            const std::string name = GeneratedMapName(request);
            // A fresh copy each round, so a generated map never piles up on the one from the round
            // before.
            content::ContentFiles files = designed;
            files.maps.push_back({"generated.json", GenerateMapText(request, 0, name)});
            json scene = json::parse(files.scene.text);
            auto& maps = scene["maps"];
            // Put at the front so that the loaded list's first map is the generated one, which the
            // last check of the round relies on. The scene's list takes the bare name, the level
            // manager's below takes it as a path with a leading slash.
            maps.insert(maps.begin(), name);
            // The level manager's list lives on Managers/Level.
            for (json& root : scene["objects"]) {
                if (root["name"] != "Managers") continue;
                for (json& child : root["children"]) {
                    if (child["name"] != "Level") continue;
                    // Counts on the level manager being the first component on this object; the
                    // index must follow if the scene's order changes.
                    auto& list = child["components"][0]["fields"]["maps"];
                    list.insert(list.begin(), "/" + name);
                }
            }
            files.scene.text = scene.dump();
            RuntimeOptions runtime;
            runtime.inMemorySettings = true;
            auto world = CreateRuntime(runtime);
            // Comes before the load, so that the types and actions the scene names are known when
            // it is read.
            content::RegisterGameTypesAndActions(*world);
            content::LoadOptions load;
            load.checks = content::GameLoadChecks();
            content::LoadedContent loaded;
            EXPECT_TRUE(content::LoadContent(*world, files, load, loaded, error))
                << name << ": " << error;
            // Ends the test here on an empty list, since front() below needs at least one map.
            ASSERT_FALSE(loaded.maps.empty());
            EXPECT_EQ(loaded.maps.front()->name(), name);
        }
    }
}

// The control for the losing plays below: with only a finish 40 units ahead, the trial itself must
// let an unsteered squad of two arrive whole. A loss elsewhere then comes from what stands on the
// track.
TEST(MapGenerator, ATrackWithNothingOnItIsWonWithoutSteering) {
    MapTrial trial;
    std::string error;
    ASSERT_TRUE(trial.Open(GameScene(), error)) << error;
    const std::string empty =
        "{\"version\": 1, \"map\": {\"name\": \"" + trial.standInName() +
        "\", \"children\": [{\"instance\": \"Finish\", \"name\": \"Finish\", \"position\": "
        "[0, 0, -40]}]}}";
    TrialResult result;
    ASSERT_TRUE(trial.Play(empty, 2, TrialPlayer::NoSteering, 1, result, error)) << error;
    EXPECT_TRUE(result.won) << "the player who never steers must be able to win";
    EXPECT_EQ(result.soldiers, 2);
}

TEST(MapGenerator, ASampleOfSeedsIsWonByTheBotAndLostWithoutSteering) {
    MapTrial trial;
    std::string error;
    ASSERT_TRUE(trial.Open(GameScene(), error)) << error;
    for (int difficulty = kLowestDifficulty; difficulty <= kHighestDifficulty; ++difficulty) {
        for (const uint64_t seed : {11ull, 12ull}) {
            // Short tracks keep the plays few seconds long under the sanitizers.
            const MapRequest request = Request(seed, difficulty, 4);
            CheckedMap map;
            // Tries attempts up to kGeneratorTries; on success map holds the text, the bot's
            // result and the number of tries used.
            ASSERT_TRUE(GenerateCheckedMap(trial, request, kGeneratorTries, map, error)) << error;
            std::printf("generator: seed %llu difficulty %d passed after %d tries\n",
                        static_cast<unsigned long long>(seed), difficulty, map.tries);
            EXPECT_EQ(json::parse(map.text)["map"]["name"], GeneratedMapName(request));
            EXPECT_GT(map.bot.soldiers, 0);
            // The written track, played again without steering, is still lost.
            TrialResult idle;
            // Tries count from one and attempts from zero, so a map that passed on its third try
            // is attempt 2. The track is generated again rather than taken from map.text because
            // the trial plays a map under its own standInName, while the text carries the final
            // name.
            ASSERT_TRUE(trial.Play(GenerateMapText(request, map.tries - 1, trial.standInName()),
                                   AssumedSquadSize(difficulty), TrialPlayer::NoSteering, seed,
                                   idle, error));
            EXPECT_FALSE(idle.won) << GeneratedMapName(request);
        }
    }
}

TEST(MapGenerator, TheCommandWritesTheCheckedMapAndSaysHowManyTries) {
    Options options;
    options.generateMap = true;
    options.scenePath = GameScene();
    options.seed = 21;
    options.difficulty = 2;
    // The map goes to out and the message about tries to err, so out can be parsed as JSON by
    // itself.
    std::ostringstream out, err, again;
    ASSERT_EQ(RunGenerateMap(options, out, err), 0) << err.str();
    EXPECT_NE(err.str().find("passed after"), std::string::npos) << err.str();
    // The name is built from seed 21 and difficulty 2.
    EXPECT_EQ(json::parse(out.str())["map"]["name"], "GeneratedS21D2");
    std::ostringstream err2;
    // A second full run, trial plays included, must give the same bytes.
    ASSERT_EQ(RunGenerateMap(options, again, err2), 0);
    EXPECT_EQ(out.str(), again.str());
}

struct GeneratorOptionCase {
    std::vector<std::string> args;
    // A part of the expected message, not the whole of it.
    const char* error;  // null: accepted
};

TEST(MapGenerator, OptionsAreCheckedBeforeAnythingRuns) {
    // The refused numbers lie just outside their ranges: 0 and 6 for 1 to 5, 41 for 1 to 40.
    const GeneratorOptionCase cases[] = {
        {{"--generate-map", "--seed", "4", "--difficulty", "5", "--length", "12"}, nullptr},
        {{"--generate-map", "--report"}, nullptr},
        {{"--generate-map", "--difficulty", "0"},
         "--difficulty expects a whole number from 1 to 5"},
        {{"--generate-map", "--difficulty", "6"},
         "--difficulty expects a whole number from 1 to 5"},
        {{"--generate-map", "--length", "41"}, "--length expects a whole number from 1 to 40"},
        {{"--difficulty", "2"}, "--difficulty and --length need --generate-map"},
        {{"--headless", "--autoplay", "--report", "r.csv"}, "--report needs --levels"},
        {{"--headless", "--autoplay", "--levels", "2", "--report"}, "--report needs a file"},
        {{"--endless", "--watch"}, "--endless plays on its own"},
        {{"--endless", "--headless", "--input", "i.txt"}, "--endless plays on its own"},
        {{"--endless", "--difficulty", "3"}, "--difficulty and --length need --generate-map"},
    };
    for (const GeneratorOptionCase& c : cases) {
        // Fresh options for each row, so no flag carries over from the row before.
        Options o;
        std::string error;
        EXPECT_EQ(ParseOptions(c.args, o, error), c.error == nullptr) << c.args.back();
        if (c.error != nullptr) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--generate-map", "--report"}, o, error));
    // With --generate-map a bare --report is accepted and stored as "-"; with --levels the same
    // bare flag is refused above.
    EXPECT_EQ(o.reportPath, "-");
}

}  // namespace
}  // namespace ss::app

// Laying the beats of a generated track and writing them as a map file.
#include "app/map_generator.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ss::app {

namespace {

// SplitMix64: a small generator whose stream depends on nothing but its seed.
class TrackRandom {
public:
    explicit TrackRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in [0, count).
    int Below(int count) { return static_cast<int>(Next() % static_cast<uint64_t>(count)); }
    // True with the given chance in percent.
    bool Chance(int percent) { return Below(100) < percent; }

private:
    uint64_t state_;
};

uint64_t SubSeed(const MapRequest& request, int attempt) {
    TrackRandom mix(request.seed ^ (static_cast<uint64_t>(request.difficulty) << 56));
    uint64_t seed = mix.Next();
    for (int i = 0; i <= attempt; ++i) seed ^= mix.Next();
    return seed;
}

enum class Beat { Gap, Block, Pillars, Crates, Enemies, Gates, Hostage };

bool IsChallenge(Beat beat) {
    return beat != Beat::Gates && beat != Beat::Hostage;
}
bool BlocksTheMiddle(Beat beat) {
    return beat == Beat::Block;
}

Beat PickChallenge(TrackRandom& random, int difficulty) {
    std::vector<Beat> choices = {Beat::Gap, Beat::Gap, Beat::Block, Beat::Block, Beat::Enemies};
    if (difficulty >= 2) choices.push_back(Beat::Crates);
    if (difficulty >= 3) choices.push_back(Beat::Pillars);
    if (difficulty >= 3) choices.push_back(Beat::Enemies);
    if (difficulty >= 4) choices.push_back(Beat::Pillars);
    return choices[static_cast<size_t>(random.Below(static_cast<int>(choices.size())))];
}

// The rhythm: a reward now and then between challenges, less often as the difficulty
// rises; never two rewards in a row; the track opens with a reward on the easier levels
// and always holds a block in the middle, which a squad that never steers cannot pass.
std::vector<Beat> LayBeats(TrackRandom& random, int difficulty, int length) {
    std::vector<Beat> beats;
    const int challengePercent = 40 + 10 * difficulty;
    for (int i = 0; i < length; ++i) {
        const bool afterReward = !beats.empty() && !IsChallenge(beats.back());
        const bool opening = i == 0 && difficulty <= 2;
        if (!opening && (afterReward || random.Chance(challengePercent))) {
            beats.push_back(PickChallenge(random, difficulty));
        } else {
            beats.push_back(random.Chance(50) ? Beat::Gates : Beat::Hostage);
        }
    }
    if (std::none_of(beats.begin(), beats.end(), BlocksTheMiddle))
        beats[beats.size() / 2] = Beat::Block;
    return beats;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value == 0.0 ? 0.0 : value);
    return text;
}

class MapWriter {
public:
    void Instance(const char* tmpl, const char* name, double x, double z, const char* extra = "") {
        const int count = ++counts_[std::string(name)];
        Line(std::string("{\"instance\": \"") + tmpl + "\", \"name\": \"" + name +
             std::to_string(count) + "\", \"position\": [" + Number(x) + ", 0, " + Number(z) + "]" +
             extra + "}");
    }
    void Line(const std::string& line) { lines_.push_back(line); }
    std::string Text(std::string_view name) const {
        std::string text = "{\n  \"version\": 1,\n  \"map\": {\n    \"name\": \"";
        text += name;
        text += "\",\n    \"children\": [\n";
        for (size_t i = 0; i < lines_.size(); ++i)
            text += "      " + lines_[i] + (i + 1 < lines_.size() ? ",\n" : "\n");
        text += "    ]\n  }\n}\n";
        return text;
    }

private:
    std::vector<std::string> lines_;
    std::map<std::string, int> counts_;
};

const char* kGateTemplates[] = {"GateFireRate", "GateFireDistance", "GateDualShot"};
// A Crate's place is its far bottom edge, over which it tips when knocked down; placed this
// far on, it stands centred on the beat.
constexpr double kCrateHalfDepth = 0.8;

void WriteBeat(MapWriter& map, TrackRandom& random, Beat beat, int difficulty, double z) {
    switch (beat) {
        case Beat::Gap:
            map.Instance("WallGap", "Gap", 0.0, z);
            return;
        case Beat::Block:
            map.Instance("MidBlock", "Block", 0.0, z);
            return;
        case Beat::Pillars:
            // In the outer lanes of a flat squad; from the fourth level in the next lanes too.
            for (const double x : {-5.4, 5.4}) map.Instance("Pillar", "Pillar", x, z);
            if (difficulty >= 4)
                for (const double x : {-3.0, 3.0}) map.Instance("Pillar", "Pillar", x, z);
            return;
        case Beat::Crates:
            if (difficulty >= 4) {
                for (const double x : {-2.8, 0.0, 2.8})
                    map.Instance("Crate", "Crate", x, z - kCrateHalfDepth);
            } else {
                for (const double x : {-2.2, 2.2})
                    map.Instance("Crate", "Crate", x, z - kCrateHalfDepth);
            }
            return;
        case Beat::Enemies: {
            // A column in a middle lane, as the designed maps hold them: a stacked squad
            // shoots them down, a spread one may pass beside them.
            const double x = random.Chance(50) ? -1.1 : 1.1;
            const int count = difficulty >= 3 ? 3 : 2;
            for (int i = 0; i < count; ++i) map.Instance("Enemy", "Enemy", x, z - 3.0 * i);
            return;
        }
        case Beat::Gates:
            if (difficulty <= 1 || random.Chance(30)) {
                map.Instance(kGateTemplates[random.Below(3)], "Gate", 0.0, z);
            } else {
                map.Instance(kGateTemplates[random.Below(3)], "Gate", -3.3, z);
                map.Instance(kGateTemplates[random.Below(3)], "Gate", 3.3, z);
            }
            return;
        case Beat::Hostage: {
            const double side = random.Chance(50) ? -1.0 : 1.0;
            map.Instance("Crate", "HostageCrate", side * 1.7, z - kCrateHalfDepth);
            map.Instance("Hostage", "Hostage", side * 1.7, z - 2.0,
                         ", \"overrides\": [{\"path\": \".\", \"component\": \"Hostage\", "
                         "\"fields\": {\"joinPoint\": \"/SolidersParent/JoinPoint\"}}]");
            if (random.Chance(50)) map.Instance("Helmet", "Helmet", side * 3.0, z - 2.0);
            return;
        }
    }
}

}  // namespace

int AssumedSquadSize(int difficulty) {
    return 2 * std::clamp(difficulty, kLowestDifficulty, kHighestDifficulty);
}

int DefaultLength(int difficulty) {
    return 5 + std::clamp(difficulty, kLowestDifficulty, kHighestDifficulty);
}

std::string GeneratedMapName(const MapRequest& request) {
    return "GeneratedS" + std::to_string(request.seed) + "D" + std::to_string(request.difficulty);
}

std::string GenerateMapText(const MapRequest& request, int attempt, std::string_view name) {
    const int difficulty = std::clamp(request.difficulty, kLowestDifficulty, kHighestDifficulty);
    const int length = std::clamp(request.length > 0 ? request.length : DefaultLength(difficulty),
                                  1, kLongestTrack);
    TrackRandom random(SubSeed(request, attempt));
    const std::vector<Beat> beats = LayBeats(random, difficulty, length);

    // Beats close in as the difficulty rises, leaving less time to reshape between them.
    const double spacing = 18.0 - static_cast<double>(difficulty);
    const double firstZ = -14.0;
    // The boss stands a beat after the last one, the finish a little behind it.
    const double bossZ = firstZ - spacing * static_cast<double>(length);
    const double finishZ = bossZ - 10.0;
    // The ground runs from behind the start to past the win wall and the carry beyond it.
    const double groundFront = 12.0, groundBack = finishZ - 24.0;

    MapWriter map;
    map.Line("{\"name\": \"Ground\", \"position\": [0, -0.1, " +
             Number((groundFront + groundBack) / 2.0) + "], \"scale\": [14, 0.2, " +
             Number(groundFront - groundBack) +
             "], \"layer\": 8, \"components\": [{\"type\": \"BoxCollider\"}, {\"type\": "
             "\"MeshRenderer\", \"fields\": {\"primitive\": \"Cube\", \"material\": \"Ground" +
             std::to_string(1 + difficulty) + "\"}}]}");
    map.Line("{\"instance\": \"Finish\", \"name\": \"Finish\", \"position\": [0, 0, " +
             Number(finishZ) + "]}");
    for (size_t i = 0; i < beats.size(); ++i)
        WriteBeat(map, random, beats[i], difficulty, firstZ - spacing * static_cast<double>(i));
    // Tougher with the difficulty: the designed maps' bosses take 4 or 5 hits.
    map.Instance("Boss", "Boss", random.Chance(50) ? -1.1 : 1.1, bossZ,
                 (", \"overrides\": [{\"path\": \".\", \"component\": \"Enemy\", \"fields\": "
                  "{\"maxHealth\": " +
                  std::to_string(3 + difficulty) + "}}]")
                     .c_str());
    return map.Text(name);
}

}  // namespace ss::app

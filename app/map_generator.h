// The map generator: a seeded track built from the pieces the designed maps use (wall gaps
// that ask for a middle stack, middle blocks that ask for a spread, pillars beside them,
// crates, enemy groups, gates worth steering for, hostages behind a crate, a boss near the
// end) and written as an ordinary map file, so it loads with the same checks as a hand-made
// one and a designer can edit it.
//
// A track is a row of beats down the track: challenges (gap, block, pillars, crates,
// enemies) and rewards (gates, hostage), then the boss, tougher with the difficulty. With the
// difficulty the beats come closer together, challenges come more often, pillars join the blocks,
// and the squad the track is made for grows. The text depends only on the request and the attempt
// number: no clock, no addresses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ss::app {

inline constexpr int kLowestDifficulty = 1;
inline constexpr int kHighestDifficulty = 5;
inline constexpr int kLongestTrack = 40;  // beats

struct MapRequest {
    uint64_t seed = 0;
    int difficulty = kLowestDifficulty;
    int length = 0;  // beats; 0: the difficulty's own length
};

// The soldiers a player of this difficulty is expected to start with.
int AssumedSquadSize(int difficulty);
// Beats of a track when the request leaves the length open.
int DefaultLength(int difficulty);

// The map file for one attempt at the request (attempts differ by their sub-seed), with
// `name` as the map's name.
std::string GenerateMapText(const MapRequest& request, int attempt, std::string_view name);

// The name a generated map is written under: unique per seed and difficulty.
std::string GeneratedMapName(const MapRequest& request);

}  // namespace ss::app

// --generate-map: writes one checked map to standard output, or with --report plays the
// generated maps of many seeds and prints the bot's results per difficulty.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/map_trial.h"
#include "app/options.h"

namespace ss::app {

// Tries a request gets before the generator gives up on its seed.
inline constexpr int kGeneratorTries = 20;
// Seeds 1..this per difficulty in the balance table.
inline constexpr int kBalanceSeeds = 100;

struct BalanceRow {
    int difficulty = 0;
    int maps = 0;        // seeds that gave a checked map
    int wins = 0;        // of those, won by the bot playing with another reaction seed
    int soldiers = 0;    // standing at the end of the wins, summed
    double coins = 0.0;  // gained over every play, summed
    int tries = 0;       // generator tries over every seed, summed
};

// Plays the seeds' maps at each difficulty; false, with the reason, when a map is refused.
bool MeasureBalance(const MapTrial& trial, const std::vector<int>& difficulties, int seeds,
                    std::vector<BalanceRow>& rows, std::string& error);
// The rows as a Markdown table.
std::string BalanceTable(const std::vector<BalanceRow>& rows);

// Runs the command; 0, or 1 with the message on err.
int RunGenerateMap(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace ss::app

// The generator's command: one map, or the balance table.
#include "app/generate_command.h"

#include <cstdio>
#include <ostream>

#include "app/text_file.h"

namespace ss::app {

namespace {

// The bot that measures a map plays with another reaction seed than the one that
// checked it, so a map is not measured by the very run that let it through.
constexpr uint64_t kMeasureSeedOffset = 1'000'003;

// Only the map's text goes to out and the summary goes to err, so redirected output is a map file
// by itself. When no attempt passes, out stays empty and the exit code is 1.
int WriteOneMap(const MapTrial& trial, const Options& options, std::ostream& out,
                std::ostream& err) {
    MapRequest request;
    request.seed = options.seed;
    request.difficulty = options.difficulty.value_or(kLowestDifficulty);
    request.length = options.length.value_or(0);
    CheckedMap map;
    std::string error;
    if (!GenerateCheckedMap(trial, request, kGeneratorTries, map, error)) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }
    err << "stacksquad: map " << GeneratedMapName(request) << " passed after " << map.tries
        << (map.tries == 1 ? " try" : " tries") << " (the bot started with "
        << AssumedSquadSize(request.difficulty) << " soldiers and won with " << map.bot.soldiers
        << ")\n";
    out << map.text << std::flush;
    return 0;
}

// Without a given difficulty the table covers the whole range, one row for each.
int WriteReport(const MapTrial& trial, const Options& options, std::ostream& out,
                std::ostream& err) {
    std::vector<int> difficulties;
    if (options.difficulty) {
        difficulties.push_back(*options.difficulty);
    } else {
        for (int d = kLowestDifficulty; d <= kHighestDifficulty; ++d) difficulties.push_back(d);
    }
    std::vector<BalanceRow> rows;
    std::string error;
    if (!MeasureBalance(trial, difficulties, kBalanceSeeds, rows, error)) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }
    const std::string table = BalanceTable(rows);
    if (options.reportPath == "-") {
        out << table << std::flush;
        return 0;
    }
    if (!WriteTextFile(options.reportPath, table, "report", error)) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

// Seeds run from 1 to seeds for every difficulty, so the rows compare like with like. A seed
// without a passing map is counted and skipped; false means that a measuring play could not be
// run, and rows then holds just the difficulties completed before it.
bool MeasureBalance(const MapTrial& trial, const std::vector<int>& difficulties, int seeds,
                    std::vector<BalanceRow>& rows, std::string& error) {
    rows.clear();
    for (const int difficulty : difficulties) {
        BalanceRow row;
        row.difficulty = difficulty;
        for (int seed = 1; seed <= seeds; ++seed) {
            MapRequest request;
            request.seed = static_cast<uint64_t>(seed);
            request.difficulty = difficulty;
            CheckedMap map;
            std::string refused;
            if (!GenerateCheckedMap(trial, request, kGeneratorTries, map, refused)) {
                // A refused seed adds its tries but no map, which raises the tries per map: 4 maps
                // found in 6 tries plus one refused seed give (6 + kGeneratorTries) / 4.
                row.tries += kGeneratorTries;
                continue;
            }
            row.tries += map.tries;
            ++row.maps;
            TrialResult result;
            // Rebuilds the attempt that passed, tries being one more than its index, under the
            // name the trial plays maps by.
            const std::string played = GenerateMapText(request, map.tries - 1, trial.standInName());
            if (!trial.Play(played, AssumedSquadSize(difficulty), TrialPlayer::Bot,
                            request.seed + kMeasureSeedOffset, result, error))
                return false;
            // Coins count for lost plays as well, soldiers only for wins, so the table divides the
            // first by maps and the second by wins.
            row.coins += static_cast<double>(result.coins);
            if (result.won) {
                ++row.wins;
                row.soldiers += result.soldiers;
            }
        }
        rows.push_back(row);
    }
    return true;
}

std::string BalanceTable(const std::vector<BalanceRow>& rows) {
    std::string text =
        "| difficulty | squad | maps | bot win rate | soldiers left per win | coins per map | "
        "tries per map |\n|---|---|---|---|---|---|---|\n";
    char line[256];
    for (const BalanceRow& row : rows) {
        // A difficulty without maps divides by 1 and prints zeros for its win rate and coins. With
        // 4 maps, 3 wins and 30 soldiers the row shows 75 % and 10.0.
        const double maps = row.maps > 0 ? row.maps : 1;
        std::snprintf(line, sizeof line, "| %d | %d | %d | %.0f %% | %.1f | %.1f | %.2f |\n",
                      row.difficulty, AssumedSquadSize(row.difficulty), row.maps,
                      100.0 * row.wins / maps, row.wins > 0 ? row.soldiers / double(row.wins) : 0.0,
                      row.coins / maps, row.tries / maps);
        text += line;
    }
    return text;
}

// The scene is opened once for either job, and a report path takes precedence over writing a
// single map.
int RunGenerateMap(const Options& options, std::ostream& out, std::ostream& err) {
    MapTrial trial;
    std::string error;
    const std::string scene = options.scenePath.empty() ? FindDefaultScene() : options.scenePath;
    if (!trial.Open(scene, error)) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }
    if (!options.reportPath.empty()) return WriteReport(trial, options, out, err);
    return WriteOneMap(trial, options, out, err);
}

}  // namespace ss::app

// Playing a generated map headless before it is handed out: the game's own scene with the
// map in the place of the first designed map (the level every fresh start shows), the
// squad the difficulty assumes, and either the autoplay bot or a player who taps to start
// and never steers. Each play is a fresh runtime with its stored settings in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/map_generator.h"
#include "content/content_files.h"

namespace ss::app {

enum class TrialPlayer { Bot, NoSteering };

struct TrialResult {
    bool won = false;
    int soldiers = 0;  // standing at the end
    float coins = 0.0f;
};

class MapTrial {
public:
    // Reads the scene's files once; false, with the reason, when they cannot be read or the
    // scene lists no map to stand in for.
    bool Open(const std::string& scenePath, std::string& error);

    // One level of the map played from the start screen. False, with the loader's message,
    // when the map is refused; a level that does not end in time counts as lost.
    bool Play(const std::string& mapText, int squadSize, TrialPlayer player, uint64_t seed,
              TrialResult& result, std::string& error) const;

    // The first designed map's name: a map played here has to carry it.
    const std::string& standInName() const { return slotNames_.front(); }

    // The scene's maps in its "maps" order; a map put in a slot carries the slot's name.
    size_t slotCount() const { return slotNames_.size(); }
    const std::string& slotName(size_t slot) const { return slotNames_[slot]; }
    // The scene's files with the map text in the slot's place.
    content::ContentFiles FilesWith(const std::string& mapText, size_t slot) const;

private:
    content::ContentFiles files_;
    std::vector<std::string> slotNames_;
    std::vector<size_t> slotFiles_;  // the file of each slot
};

// A map that passed: the bot won it and the player who never steers lost it.
struct CheckedMap {
    std::string text;
    int tries = 0;
    TrialResult bot;
};

// Tries attempts of the request until one passes, up to `maxTries`. False, with the reason,
// when none did or a map was refused.
bool GenerateCheckedMap(const MapTrial& trial, const MapRequest& request, int maxTries,
                        CheckedMap& out, std::string& error);

}  // namespace ss::app

/*
 * Turns formation text into soldiers filed in a SquadScene, and turns the scene's buckets back
 * into the same kind of text, so a test can lay out a squad, act on it and compare strings. Lay
 * hands each item to the scene's Ground and Stack helpers, which also raise the alive count, while
 * Describe just reads the dictionaries.
 */
#include "squad_test_util.h"

#include <sstream>
#include <stdexcept>

namespace ss::test {

void Lay(SquadScene& scene, const std::string& formation) {
    std::istringstream items(formation);
    std::string item;
    while (std::getline(items, item, ';')) {
        const size_t start = item.find_first_not_of(' ');
        // A blank item is skipped, so a trailing ';' or an empty formation is accepted.
        if (start == std::string::npos) continue;
        item = item.substr(start);
        const size_t eq = item.find('=');
        if (item.size() < 4 || eq == std::string::npos)
            throw std::invalid_argument("bad formation item: " + item);
        const SquadSide side = item[0] == 'L' ? SquadSide::Left : SquadSide::Right;
        // The row is the text between the two letters and '=': in "Lg12=0 1" eq is 4 and substr(2,
        // 2) gives 12.
        const int row = std::stoi(item.substr(2, eq - 2));
        std::istringstream values(item.substr(eq + 1));
        if (item[1] == 'g') {
            std::vector<int> points;
            for (int p; values >> p;) points.push_back(p);
            // Rows are made here because an item may list no points: "Lg2=" leaves rows 0, 1 and 2
            // present and empty.
            SoliderDict& ground = scene.Dict(side, Bucket::Ground);
            while (ground.Count() <= row) ground.GetOrAdd(ground.Count());
            for (int p : points) {
                auto made = scene.Ground(side, row, {p});
                (void)made;
            }
        } else {
            int count = 0;
            values >> count;
            scene.Stack(side, item[1] == 'm' ? Bucket::Mid : Bucket::Outer, row, count);
        }
    }
}

std::string Describe(const SquadScene& scene) {
    std::ostringstream out;
    const char* sep = "";
    for (SquadSide side : {SquadSide::Left, SquadSide::Right}) {
        const char s = side == SquadSide::Left ? 'L' : 'R';
        scene.Dict(side, Bucket::Ground).ForEach([&](int row, const SoliderList& list) {
            out << sep << s << 'g' << row << '=';
            const char* space = "";
            for (const Ref<Solider>& solider : list) {
                out << space << solider->index;
                space = " ";
            }
            sep = "; ";
        });
        for (Bucket bucket : {Bucket::Mid, Bucket::Outer}) {
            scene.Dict(side, bucket).ForEach([&](int row, const SoliderList& list) {
                if (list.empty()) return;
                out << sep << s << (bucket == Bucket::Mid ? 'm' : 'o') << row << '=' << list.size();
                sep = "; ";
            });
        }
    }
    return out.str();
}

}  // namespace ss::test

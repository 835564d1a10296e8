// Formations written as text, for tables of cases: "Lg0=0 1 2; Lm0=2; Ro1=3" is a left
// ground row 0 on points 0, 1 and 2, a left middle stack of 2 over row 0 and a right outer
// stack of 3 over row 1. Describe writes every ground row (empty ones too) and every
// non-empty stack in this form, left before right, ground, middle, outer.
#pragma once

#include <string>

#include "squad_scene.h"
#include "world_fixture.h"

namespace ss::test {

void Lay(SquadScene& scene, const std::string& formation);
std::string Describe(const SquadScene& scene);

// Names the cases of a table by their position in it.
struct CaseIndexName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return "case" + std::to_string(info.index);
    }
};
inline constexpr CaseIndexName CaseIndex{};

class SquadTest : public WorldFixture {
protected:
    explicit SquadTest(SquadSceneOptions options = {}) : scene(world, WithLevelAndHud(options)) {
        Step();  // the manager's first frame builds its points
    }
    static SquadSceneOptions WithLevelAndHud(SquadSceneOptions options) {
        options.withLevelAndHud = true;
        return options;
    }
    SquadScene scene;
    SolidersManager& manager() { return *scene.manager; }
};

}  // namespace ss::test

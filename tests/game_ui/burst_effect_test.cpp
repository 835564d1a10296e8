// The effects' burst: pieces fly out along their offsets, rise and shrink over the life,
// a centre piece stays put, and a clone handed out again starts over.
#include <gtest/gtest.h>

#include "platform/scene.h"
#include "ui/burst_effect.h"
#include "world_fixture.h"

namespace ss::test {
namespace {

// Builds a burst root that starts inactive, with one child offset to (1, 0, 0) and one at the
// root's own place, then runs frames and reads the children's local positions and scales. The
// burst's fields are set before a test activates the root, and that activation is what starts the
// play. With spread 2, rise 1 and end scale 0, the side piece must end at x = 1 + 2 * 1 = 3, y = 1
// and scale 0.
class BurstEffectTest : public WorldFixture {
protected:
    BurstEffectTest() {
        root = world.CreateObject("Burst", nullptr, false);
        side = world.CreateObject("Side", &root->transform());
        side->transform().localPosition({1.0f, 0.0f, 0.0f});
        centre = world.CreateObject("Centre", &root->transform());
        burst = root->AddComponent<BurstEffect>();
        burst->life = 0.5f;
        burst->spread = 2.0f;
        burst->rise = 1.0f;
        burst->endScale = 0.0f;
    }
    glm::vec3 At(const GameObject* piece) const { return piece->transform().localPosition(); }

    GameObject* root = nullptr;
    GameObject* side = nullptr;
    GameObject* centre = nullptr;
    BurstEffect* burst = nullptr;
};

TEST_F(BurstEffectTest, PiecesFlyOutRiseAndShrinkOverTheLifeThenStay) {
    root->SetActive(true);
    Step();
    StepSeconds(0.2);
    // Some 0.2 s into a life of 0.5 s, each value must lie strictly between its start and its end;
    // the bounds are loose and leave the easing curve free.
    const glm::vec3 midway = At(side);
    EXPECT_GT(midway.x, 1.5f) << "out fast at first";
    EXPECT_LT(midway.x, 3.0f);
    EXPECT_GT(midway.y, 0.0f);
    EXPECT_LT(side->transform().localScale().x, 1.0f);
    EXPECT_GT(side->transform().localScale().x, 0.0f);

    StepSeconds(0.5);
    EXPECT_NEAR(At(side).x, 3.0f, 1e-4f) << "the full spread along its offset";
    EXPECT_NEAR(At(side).y, 1.0f, 1e-4f);
    EXPECT_NEAR(side->transform().localScale().x, 0.0f, 1e-6f);
    EXPECT_NEAR(At(centre).x, 0.0f, 1e-6f) << "the centre piece only rises";
    EXPECT_NEAR(At(centre).y, 1.0f, 1e-4f);
    StepSeconds(0.5);
    EXPECT_NEAR(At(side).x, 3.0f, 1e-4f) << "an ended burst stays where it ended";
}

TEST_F(BurstEffectTest, EnabledAgainItStartsOverFromTheDesignedPlaces) {
    root->SetActive(true);
    StepSeconds(1.0);
    root->SetActive(false);
    // No frame runs between this and the next checks, so the activation itself must put the pieces
    // back.
    root->SetActive(true);
    EXPECT_EQ(At(side), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(side->transform().localScale(), glm::vec3(1.0f));
    StepSeconds(0.2);
    EXPECT_GT(At(side).x, 1.5f) << "and bursts again";
}

}  // namespace
}  // namespace ss::test

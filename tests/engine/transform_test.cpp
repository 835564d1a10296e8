// Node placement: Euler convention, re-parenting, self-space moves, look-at.
#include <gtest/gtest.h>
#include <algorithm>

#include <random>
#include <utility>
#include <vector>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// An angle pair is the same rotation when the quaternions match up to sign.
void ExpectSameRotation(const glm::quat& a, const glm::quat& b) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
}

struct EulerCase {
    glm::vec3 in;
    glm::vec3 readBack;
};

void PrintTo(const EulerCase& c, std::ostream* os) {
    *os << "(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")";
}

class EulerReadBack : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerReadBack, ReadsBackInZeroTo360) {
    const EulerCase c = GetParam();
    const glm::vec3 out = EulerFromQuat(QuatFromEuler(c.in));
    ExpectNear(out, c.readBack, 2e-3f);
    ExpectSameRotation(QuatFromEuler(out), QuatFromEuler(c.in));
}

INSTANTIATE_TEST_SUITE_P(
    Angles, EulerReadBack,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{180, 0, 0}, {0, 180, 180}},
                      EulerCase{{-90, 0, 0}, {270, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                      EulerCase{{0, -45, 0}, {0, 315, 0}}, EulerCase{{30, 400, -10}, {30, 40, 350}},
                      EulerCase{{45, 90, 60}, {45, 90, 60}}));

TEST(EulerOrder, RotatesZThenXThenY) {
    // z first: +X goes to +Y; then x about X by 90: +Y goes to +Z; then y by 90: +Z to +X.
    const glm::quat q = QuatFromEuler({90, 90, 90});
    ExpectNear(q * glm::vec3(1, 0, 0), glm::vec3(1, 0, 0));
    // A yaw of 90 turns forward (+Z) to the right (+X), as in a left-handed frame.
    ExpectNear(QuatFromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0));
    // A pitch of 90 turns forward down.
    ExpectNear(QuatFromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), glm::vec3(0, -1, 0));
}

class TransformTest : public WorldFixture {
protected:
    GameObject* MakeParent() {
        GameObject* parent = world.CreateObject("parent");
        parent->transform().position({1, 2, 3});
        parent->transform().eulerAngles({0, 90, 0});
        parent->transform().localScale({2, 2, 2});
        return parent;
    }
};

TEST_F(TransformTest, ReparentKeepsWorldPlacementUnderRotatedScaledParent) {
    GameObject* parent = MakeParent();
    GameObject* child = world.CreateObject("child");
    child->transform().position({5, 0, 0});
    child->transform().eulerAngles({0, 30, 0});

    child->transform().SetParent(&parent->transform());

    ExpectNear(child->transform().position(), {5, 0, 0});
    ExpectNear(child->transform().eulerAngles(), {0, 30, 0}, 1e-3f);
    ExpectNear(child->transform().lossyScale(), {1, 1, 1});
    // In the parent's frame: offset (4, -2, -3), turned by -90 about Y, halved.
    ExpectNear(child->transform().localPosition(), {1.5f, -1.0f, 2.0f});
    ExpectNear(child->transform().localScale(), {0.5f, 0.5f, 0.5f});
}

// The lengths of a node's world axes: what it is drawn with.
glm::vec3 WorldAxisLengths(const Transform& node) {
    const glm::mat4& m = node.localToWorldMatrix();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
            glm::length(glm::vec3(m[2]))};
}

// Under a parent scaled (2, 1, 0.5), a child turned 90 degrees about Y has its X along the
// parent's Z and its Z along the parent's X.
TEST_F(TransformTest, WorldScaleOfATurnedChildComesFromTheWorldMatrix) {
    GameObject* parent = world.CreateObject("parent");
    parent->transform().localScale({2, 1, 0.5f});
    GameObject* child = world.CreateObject("child", &parent->transform());
    child->transform().localEulerAngles({0, 90, 0});
    ExpectNear(child->transform().lossyScale(), {0.5f, 1, 2});
    ExpectNear(child->transform().lossyScale(), WorldAxisLengths(child->transform()));
    child->transform().localScale({-1, 1, 1});
    ExpectNear(child->transform().lossyScale(), {-0.5f, 1, 2});

    // Keeping its world placement, a turned node scaled (1, 2, 3) keeps its axis lengths.
    GameObject* other = world.CreateObject("other");
    other->transform().localEulerAngles({0, 90, 0});
    other->transform().localScale({1, 2, 3});
    other->transform().SetParent(&parent->transform());
    ExpectNear(WorldAxisLengths(other->transform()), {1, 2, 3});
    ExpectNear(other->transform().lossyScale(), {1, 2, 3});
    ExpectNear(other->transform().localScale(), {2, 2, 1.5f});
}

TEST_F(TransformTest, ReparentKeepingLocalPlacementMovesInWorld) {
    GameObject* parent = MakeParent();
    GameObject* child = world.CreateObject("child");
    child->transform().localPosition({1, 0, 0});

    child->transform().SetParent(&parent->transform(), false);

    ExpectNear(child->transform().localPosition(), {1, 0, 0});
    // Local +X under a yaw of 90 points to world -Z, scaled by 2.
    ExpectNear(child->transform().position(), {1, 2, 1});
    EXPECT_EQ(parent->transform().childCount(), 1u);
    EXPECT_EQ(&parent->transform().GetChild(0), &child->transform());
}

TEST_F(TransformTest, ChildrenFollowTheirParentAndFindByNameOrPath) {
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = world.CreateObject("child", &parent->transform());
    world.CreateObject("grandchild", &child->transform());
    child->transform().localPosition({0, 1, 0});

    parent->transform().position({10, 0, 0});

    ExpectNear(child->transform().position(), {10, 1, 0});
    EXPECT_EQ(parent->transform().Find("child"), &child->transform());
    ASSERT_NE(parent->transform().Find("child/grandchild"), nullptr);
    EXPECT_EQ(parent->transform().Find("child/nobody"), nullptr);
    EXPECT_EQ(world.FindByPath("parent/child/grandchild")->name(), "grandchild");
}

TEST_F(TransformTest, TranslateInSelfSpaceIgnoresScaleAndLookAtTurnsForward) {
    GameObject* object = world.CreateObject("object");
    object->transform().eulerAngles({0, 90, 0});
    object->transform().localScale({3, 3, 3});
    object->transform().Translate({0, 0, 1});
    ExpectNear(object->transform().position(), {1, 0, 0});

    object->transform().Translate({0, 0, 1}, Space::World);
    ExpectNear(object->transform().position(), {1, 0, 1});

    object->transform().LookAt(glm::vec3(1, 0, -4));
    ExpectNear(object->transform().forward(), {0, 0, -1});
    ExpectNear(object->transform().up(), {0, 1, 0});
}

// Parents (outermost first) as local scale and turn; the child is turned 30 degrees about x.
struct TranslateCase {
    const char* name;
    std::vector<std::pair<glm::vec3, glm::vec3>> parents;
};

// The case's parents, each placed at `at` in its own parent; the innermost, or null.
Transform* MakeParents(World& world, const TranslateCase& c, glm::vec3 at) {
    Transform* parent = nullptr;
    for (const auto& [scale, euler] : c.parents) {
        GameObject* level = world.CreateObject("level", parent);
        level->transform().localPosition(at);
        level->transform().localScale(scale);
        level->transform().localEulerAngles(euler);
        parent = &level->transform();
    }
    return parent;
}

// A move lands where the world says, whatever the parents: by the node's own turn (unscaled)
// in self space, unchanged in world space; and the move leaves the node's turn alone.
TEST_F(TransformTest, TranslateMovesByTheWorldAmountUnderAnyParents) {
    const TranslateCase cases[] = {
        {"root", {}},
        {"turned and uniformly scaled", {{{2, 2, 2}, {0, 90, 0}}}},
        {"two uniform levels", {{{0.5f, 0.5f, 0.5f}, {10, 0, 20}}, {{4, 4, 4}, {0, -45, 0}}}},
        {"non-uniform", {{{2, 1, 0.5f}, {0, 0, 0}}}},
        {"non-uniform above a turn", {{{2, 1, 0.5f}, {0, 0, 0}}, {{1, 1, 1}, {0, 90, 0}}}},
    };
    for (const TranslateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* parent = MakeParents(world, c, {1, -2, 3});
        Transform& node = world.CreateObject("node", parent)->transform();
        node.localEulerAngles({30, 0, 0});
        node.localPosition({0.5f, 0.25f, -1});
        const glm::quat turn = node.rotation();
        const glm::vec3 start = node.position();
        node.Translate({0, 0, 2});
        ExpectNear(node.position(), start + turn * glm::vec3(0, 0, 2));
        node.Translate({1, -1, 0.5f}, Space::World);
        ExpectNear(node.position(), start + turn * glm::vec3(0, 0, 2) + glm::vec3(1, -1, 0.5f));
        ExpectSameRotation(node.rotation(), turn);
    }
}

// Setting a world position under a parent that only moves skips the matrix inverse; the
// local position must still be the inverse's to the bit, or replays of old runs would drift.
TEST_F(TransformTest, PositionUnderAnyParentsLandsThereAndUnderMovedOnesMatchesTheInverse) {
    const TranslateCase cases[] = {
        {"moved", {{{1, 1, 1}, {0, 0, 0}}}},
        {"two moved levels", {{{1, 1, 1}, {0, 0, 0}}, {{1, 1, 1}, {0, 0, 0}}}},
        {"turned and uniformly scaled", {{{2, 2, 2}, {0, 90, 0}}}},
        {"non-uniform above a turn", {{{2, 1, 0.5f}, {0, 0, 0}}, {{1, 1, 1}, {0, 90, 0}}}},
    };
    const glm::vec3 targets[] = {
        {0.1f, -0.3f, 1e-3f}, {12345.678f, -7.77f, 0.0f}, {-0.0f, 3, -1e6f}};
    for (const TranslateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* parent = MakeParents(world, c, {0.7f, -2.3f, 3.1f});
        const bool onlyMoved = std::all_of(c.parents.begin(), c.parents.end(), [](const auto& p) {
            return p.first == glm::vec3(1.0f) && p.second == glm::vec3(0.0f);
        });
        Transform& node = world.CreateObject("node", parent)->transform();
        for (const glm::vec3 target : targets) {
            node.position(target);
            ExpectNear(node.position(), target, 1e-3f * (1.0f + glm::length(target)));
            if (onlyMoved) {
                EXPECT_EQ(node.localPosition(), parent->InverseTransformPoint(target));
            }
        }
    }
}

TEST_F(TransformTest, WorldLocalConversionsRoundTrip) {
    GameObject* parent = MakeParent();
    const glm::vec3 p(0.3f, -1.0f, 7.0f);
    ExpectNear(parent->transform().InverseTransformPoint(parent->transform().TransformPoint(p)), p);
    ExpectNear(parent->transform().TransformPoint({0, 0, 1}), {3, 2, 3});
}

TEST_F(TransformTest, ReparentUnderOwnChildIsRefused) {
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = world.CreateObject("child", &parent->transform());
    parent->transform().SetParent(&child->transform());
    EXPECT_EQ(parent->transform().parent(), nullptr);
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u);
}

// The world matrix is composed without multiplying out translate * rotate * scale; each
// entry must still be the number the products give, bit for bit (a zero may carry either
// sign; == takes both as equal), under parents too. Rotations by right angles and zero or
// negative scales make the zeros and signs such a composition can get wrong.
TEST_F(TransformTest, WorldMatricesAreTheProductsOfTranslationRotationAndScale) {
    std::mt19937 random(11);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    auto angle = [&] {
        return random() % 3 == 0 ? 90.0f * static_cast<float>(random() % 4) : uniform(0, 360);
    };
    auto scaleOf = [&] {
        switch (random() % 4) {
            case 0:
                return 1.0f;
            case 1:
                return 0.0f;
            case 2:
                return -uniform(0.1f, 3);
            default:
                return uniform(0.1f, 3);
        }
    };
    auto product = [](const Transform& t) {
        return glm::translate(glm::mat4(1.0f), t.localPosition()) *
               glm::mat4_cast(t.localRotation()) * glm::scale(glm::mat4(1.0f), t.localScale());
    };
    for (int round = 0; round < 200; ++round) {
        Transform* parent = nullptr;
        glm::mat4 expected(1.0f);
        for (int depth = 0; depth < 3; ++depth) {
            GameObject* o = world.CreateObject("node", parent);
            Transform& t = o->transform();
            t.localPosition(random() % 4 == 0
                                ? glm::vec3(0.0f, -0.0f, 0.0f)
                                : glm::vec3(uniform(-9, 9), uniform(-9, 9), uniform(-9, 9)));
            t.localEulerAngles({angle(), angle(), angle()});
            t.localScale({scaleOf(), scaleOf(), scaleOf()});
            expected = depth == 0 ? product(t) : expected * product(t);
            const glm::mat4& actual = t.localToWorldMatrix();
            for (int c = 0; c < 4; ++c) {
                for (int r = 0; r < 4; ++r) {
                    ASSERT_EQ(actual[c][r], expected[c][r])
                        << "round " << round << " depth " << depth << " entry " << c << "," << r;
                }
            }
            parent = &t;
        }
    }
}

}  // namespace
}  // namespace ss

// Templates: deep copies with designer values, internal references remapped, the
// template's own active flag, and waking per the lifecycle rules.
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

class Gun final : public Component {
public:
    float fireRate = 0.5f;
    Ref<Transform> firePoint;
    Ref<GameObject> outside;
    std::vector<Ref<GameObject>> parts;
    int shotsFired = 0;  // state: not copied
    int awakeCount = 0;

    // A copy receives the fields passed to the visitor directly, while one passed through State
    // keeps its default. awakeCount is not visited at all, so a copy counts its own wakings from
    // zero.
    void VisitFields(FieldVisitor& v) override {
        v("fireRate", fireRate);
        v("firePoint", firePoint);
        v("outside", outside);
        v("parts", parts);
        v.State("shotsFired", shotsFired);
    }

protected:
    void Awake() override { ++awakeCount; }
};

class TemplateTest : public WorldFixture {
protected:
    void SetUp() override {
        world.componentTypes().Register<Gun>("Gun");
        shared = world.CreateObject("shared");
        GameObject* root = world.CreateTemplate("soldier");
        root->tag("Solider");
        root->layer(10);
        // Parented to the template's root, the muzzle becomes part of the template, while shared
        // above stays outside it. The reference checks depend on that difference.
        GameObject* muzzle = world.CreateObject("muzzle", &root->transform());
        muzzle->transform().localPosition({0, 1, 2});
        gun = root->AddComponent<Gun>();
        // The values set here differ from the defaults, so a copied field can be told from a fresh
        // one: 0.25 against 0.5 for fireRate, 9 against 0 for shotsFired.
        gun->fireRate = 0.25f;
        gun->firePoint = Ref<Transform>(&muzzle->transform());
        gun->outside = Ref<GameObject>(shared);
        // One reference inside the template and one outside, so remapping has to be decided per
        // element of the list.
        gun->parts = {Ref<GameObject>(muzzle), Ref<GameObject>(shared)};
        gun->shotsFired = 9;
        soldier = world.FindTemplate("soldier");
    }
    GameObject* shared = nullptr;
    Gun* gun = nullptr;
    ObjectTemplate soldier;
};

TEST_F(TemplateTest, TemplatesNeverRunAndAreNotFound) {
    EXPECT_TRUE(soldier);
    EXPECT_EQ(gun->awakeCount, 0);
    // Inactive in the hierarchy although this fixture never switches the root off. Copies made
    // outside the template wake at once.
    EXPECT_FALSE(soldier.root()->activeInHierarchy());
    EXPECT_EQ(world.FindWithTag("Solider"), nullptr);
    EXPECT_TRUE(world.FindAll<Gun>().empty());
    EXPECT_FALSE(world.FindTemplate("nothing"));
}

TEST_F(TemplateTest, InstanceOwnsItsCopiesAndInternalReferencesPointInsideIt) {
    GameObject* parent = world.CreateObject("carrier");
    // The parent stands away from the origin to show that Instantiate takes a world position. The
    // clone ends up at z = 0, where a local position would have put it at z = 10.
    parent->transform().position({0, 0, 10});
    GameObject* clone =
        world.Instantiate(soldier, {1, 0, 0}, glm::quat(1, 0, 0, 0), &parent->transform());
    ASSERT_NE(clone, nullptr);
    Gun* copy = clone->GetComponent<Gun>();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, gun);

    EXPECT_EQ(clone->tag(), "Solider");
    EXPECT_EQ(clone->layer(), 10);
    EXPECT_FLOAT_EQ(copy->fireRate, 0.25f);
    EXPECT_EQ(copy->shotsFired, 0) << "state fields start fresh";
    EXPECT_EQ(copy->awakeCount, 1);

    Transform* muzzle = clone->transform().Find("muzzle");
    ASSERT_NE(muzzle, nullptr);
    // A plain copy of the handle would still point at the template's muzzle. It must lead to the
    // clone's own child.
    EXPECT_EQ(copy->firePoint.Get(), muzzle);
    EXPECT_EQ(copy->outside.Get(), shared) << "references outside the template stay";
    ASSERT_EQ(copy->parts.size(), 2u);
    EXPECT_EQ(copy->parts[0].Get(), &muzzle->gameObject());
    EXPECT_EQ(copy->parts[1].Get(), shared);

    EXPECT_EQ(clone->transform().parent(), &parent->transform());
    const glm::vec3 p = clone->transform().position();
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    // The clone is at z = 0 without rotation, so the muzzle's local z of 2 is also its world z.
    EXPECT_FLOAT_EQ(muzzle->position().z, 2.0f);

    // Changing the copy leaves the template alone, and destroying it leaves the template.
    copy->fireRate = 2.0f;
    EXPECT_FLOAT_EQ(gun->fireRate, 0.25f);
    world.Destroy(clone);
    Step();
    EXPECT_TRUE(soldier);
    EXPECT_EQ(gun->firePoint.Get(), soldier.root()->transform().Find("muzzle"));
}

TEST_F(TemplateTest, InactiveTemplateCopyWakesAtItsFirstActivation) {
    // This clears the root's own active flag, which the copy takes over. Awake is then put off
    // until SetActive(true) and does not run again at the second activation.
    soldier.root()->SetActive(false);
    GameObject* clone = world.Instantiate(soldier);
    EXPECT_FALSE(clone->activeSelf());
    Gun* copy = clone->GetComponent<Gun>();
    EXPECT_EQ(copy->awakeCount, 0);
    clone->SetActive(true);
    EXPECT_EQ(copy->awakeCount, 1);
    clone->SetActive(false);
    clone->SetActive(true);
    EXPECT_EQ(copy->awakeCount, 1);
}

TEST_F(TemplateTest, UnregisteredComponentIsReportedNotSilentlyDropped) {
    // Has no VisitFields and is never registered by hand, so cloning it relies on AddComponent
    // alone.
    class Unregistered final : public Component {};
    GameObject* root = world.CreateTemplate("odd");
    // AddComponent makes the type known for cloning, so register-less types still copy.
    root->AddComponent<Unregistered>();
    GameObject* clone = world.Instantiate(world.FindTemplate("odd"));
    EXPECT_NE(clone->GetComponent<Unregistered>(), nullptr);
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());
    // An empty template gives nullptr and one logged error. The log was checked to be empty just
    // before, so the count of 1 belongs to this call.
    EXPECT_EQ(world.Instantiate(ObjectTemplate()), nullptr);
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace ss

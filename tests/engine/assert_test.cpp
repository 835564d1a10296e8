// SS_ASSERT: a replaceable handler hears programmer errors (a dead handle dereferenced, a
// stage that is not one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame_driver.h"
#include "platform/assert.h"
#include "world_fixture.h"

namespace ss {
namespace {

// The tests swap the process-wide assert handler for one that collects messages, cause errors on
// purpose and compare the text. The handler is a plain function and cannot carry state, so it
// reaches the current test's list through this pointer. It is valid only between SetUp and
// TearDown.
std::vector<std::string>* gHeard = nullptr;

void Record(const char*, const char* message, const char*, int) {
    gHeard->push_back(message);
}

class AssertTest : public test::WorldFixture {
protected:
    void SetUp() override {
        if (!SS_ASSERTS_ENABLED) GTEST_SKIP() << "asserts are compiled out of this build";
        gHeard = &heard;
        previous = SetAssertHandler(&Record);
    }
    void TearDown() override {
        // TearDown runs even when SetUp skipped the test, and in that case previous was not filled
        // in, so the same condition guards the restore.
        if (SS_ASSERTS_ENABLED) SetAssertHandler(previous);
        gHeard = nullptr;
    }
    std::vector<std::string> heard;
    AssertHandler previous = nullptr;
};

TEST_F(AssertTest, TheInstalledHandlerHearsEachProgrammerError) {
    GameObject* object = world.CreateObject("gone");
    Ref<GameObject> ref(object);
    world.DestroyImmediate(object);
    // Calling the operator by name gives the pointer without following it. Record returns, so
    // execution goes on past the assert and yields null.
    EXPECT_EQ(ref.operator->(), nullptr);
    FrameDriver::AddStageHook(world, static_cast<FrameStage>(99), [] {});
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"dereferencing a null or destroyed Ref",
                                               "AddStageHook: not a frame stage"}));
    heard.clear();
    const Ref<GameObject> live(world.CreateObject("here"));
    EXPECT_NE(live.operator->(), nullptr);
    EXPECT_TRUE(heard.empty()) << "a live handle asserts nothing";
}

TEST(AssertHandler, NullRestoresTheDefaultAndTheOldOneIsReturned) {
    const AssertHandler original = SetAssertHandler(&Record);
    EXPECT_EQ(SetAssertHandler(nullptr), &Record);
    // The last call returns the handler that null installed. It equals original only if the
    // default was in place at the start, so other tests must restore what they change.
    EXPECT_EQ(SetAssertHandler(original), original) << "null put the default back";
}

}  // namespace
}  // namespace ss

// Haptics back ends: the desktop one records and logs; a failing one hands its message on.
#include <gtest/gtest.h>

#include "engine/desktop_haptics.h"
#include "engine/frame_driver.h"
#include "failing_haptics.h"
#include "platform/world.h"
#include "world_fixture.h"

namespace ss {
namespace {

// Checks that a haptics back end reports through its HapticResult, and that the desktop one also
// leaves a trace of what it was asked to play. Desktop calls go to a log, where a recorder can
// find the line, and to records(), where the order of calls can be read back. Continuous play is a
// state as well: it ends by an explicit stop or with the host component it was started for. The
// failing back end is called through the Haptics interface, as game code would call it.
TEST(HapticsTest, DesktopRecordsEveryKindAndLogsItAtInfo) {
    Log log;
    test::LogRecorder logs(log);
    DesktopHaptics haptics(log);
    const std::pair<HapticType, const char*> kinds[] = {
        {HapticType::Selection, "selection"},      {HapticType::Success, "success"},
        {HapticType::Warning, "warning"},          {HapticType::Failure, "failure"},
        {HapticType::LightImpact, "light impact"}, {HapticType::MediumImpact, "medium impact"},
        {HapticType::HeavyImpact, "heavy impact"}, {HapticType::RigidImpact, "rigid impact"},
        {HapticType::SoftImpact, "soft impact"},   {HapticType::None, "none"},
    };
    for (const auto& [type, name] : kinds) {
        EXPECT_TRUE(haptics.PlayTransient(type).ok());
        EXPECT_TRUE(logs.Contains(LogLevel::Info, std::string("haptic: ") + name)) << name;
    }
    ASSERT_EQ(haptics.records().size(), 10u);
    // The table above is in the order of the enum, so record i must hold the type with value i,
    // from 0 for Selection to 9 for None.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<int>(haptics.records()[i].type), static_cast<int>(i));

    // 12 lies outside the ten kinds just played. The call fails with the number in its message and
    // adds no record, so the size stays at 10.
    const HapticResult bad = haptics.PlayTransient(static_cast<HapticType>(12));
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error.find("12"), std::string::npos);
    EXPECT_EQ(haptics.records().size(), 10u);
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());  // reporting is the caller's choice
}

TEST(HapticsTest, ContinuousStartsAndStops) {
    Log log;
    test::LogRecorder logs(log);
    DesktopHaptics haptics(log);
    EXPECT_TRUE(haptics.PlayContinuous(1.0f, 0.5f, 0.25f, HapticType::LightImpact, nullptr).ok());
    EXPECT_TRUE(haptics.continuousPlaying());
    EXPECT_TRUE(
        logs.Contains(LogLevel::Info, "haptic: continuous, intensity 1, sharpness 0.5, 0.25 s"));
    EXPECT_TRUE(haptics.StopContinuous().ok());
    EXPECT_FALSE(haptics.continuousPlaying());
    // The start and the stop are one record each; the size is asserted first because the next line
    // reads index 1.
    ASSERT_EQ(haptics.records().size(), 2u);
    EXPECT_EQ(haptics.records()[1].kind, HapticRecord::Kind::ContinuousStop);
}

class HostComponent final : public Component {};

TEST(HapticsTest, ContinuousEndsWithItsHost) {
    World world;
    world.log().SetSink([](LogLevel, std::string_view) {});
    DesktopHaptics haptics(world.log());
    GameObject* object = world.CreateObject("host");
    // Ten seconds is far longer than the two frames of 0.016 s that follow, so running out of time
    // cannot be what ends the play.
    haptics.PlayContinuous(1.0f, 1.0f, 10.0f, HapticType::None,
                           object->AddComponent<HostComponent>());
    FrameDriver::Tick(world, 0.016f);
    EXPECT_TRUE(haptics.continuousPlaying());
    world.Destroy(object);
    // The end of play is looked for after a further frame, not straight after Destroy.
    FrameDriver::Tick(world, 0.016f);
    EXPECT_FALSE(haptics.continuousPlaying());
}

TEST(HapticsTest, HistoryStaysBounded) {
    Log log;
    log.SetSink([](LogLevel, std::string_view) {});
    DesktopHaptics haptics(log);
    // Ten more than the limit, so the history has to drop records to stay at kHistory.
    for (size_t i = 0; i < DesktopHaptics::kHistory + 10; ++i)
        haptics.PlayTransient(HapticType::Selection);
    EXPECT_EQ(haptics.records().size(), DesktopHaptics::kHistory);
}

TEST(HapticsTest, FailingBackEndHandsItsMessageToTheCaller) {
    test::FailingHaptics haptics("no haptic engine");
    Haptics& h = haptics;
    EXPECT_EQ(h.PlayTransient(HapticType::Selection).error, "no haptic engine");
    EXPECT_EQ(h.PlayContinuous(1.0f, 1.0f, 1.0f, HapticType::None, nullptr).error,
              "no haptic engine");
    EXPECT_EQ(h.StopContinuous().error, "no haptic engine");
}

}  // namespace
}  // namespace ss

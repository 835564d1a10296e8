// The SDL sound device: the mix pulled ahead of the speaker through SDL's dummy driver,
// and a machine without sound that plays silently with one log line.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/sdl_audio.h"
#include "engine/runtime.h"
#include "platform/audio.h"
#include "world_fixture.h"

namespace ss {
namespace {

// Drives SdlAudioOutput against a real Audio mixer without needing a speaker. The SDL driver hint
// is set before the output is built and decides whether its device opens; Pump then moves mixed
// samples from Audio into the device's queue.
class SdlAudioTest : public ::testing::Test {
protected:
    SdlAudioTest() : logs(log) {}
    // SDL hints hold for the whole process, so the driver choice is cleared for whatever test runs
    // next.
    ~SdlAudioTest() override { SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr); }
    Log log;
    test::LogRecorder logs;
    Audio audio;
};

TEST_F(SdlAudioTest, TheDevicePullsTheMixAheadOfTheSpeaker) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SdlAudioOutput output(audio, log);
    ASSERT_TRUE(output.opened()) << SDL_GetError();
    EXPECT_TRUE(audio.outputAttached());
    const auto lead = static_cast<size_t>(SdlAudioOutput::kLeadSeconds * Audio::kSampleRate);
    // The clip is half as long as the lead, so a single pump that fills the queue reaches its end
    // and frees its voice.
    const SoundId blip = audio.AddClip("blip", std::vector<float>(lead / 2, 0.5f), 1);
    audio.Play(blip);
    output.Pump();
    EXPECT_GT(output.queuedSamples(), 0u);
    EXPECT_LE(output.queuedSamples(), lead);
    EXPECT_EQ(audio.voicesPlaying(), 0) << "the pull mixed the whole blip";
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SdlAudioTest, NoSoundDevicePlaysSilentlyWithOneLine) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-driver");
    {
        // The inner scope destroys the output before the log is read, so opening, pumping and
        // closing together may leave only one line.
        SdlAudioOutput output(audio, log);
        EXPECT_FALSE(output.opened());
        EXPECT_FALSE(audio.outputAttached()) << "the silent clock keeps the voices in time";
        output.Pump();
        EXPECT_EQ(output.queuedSamples(), 0u);
    }
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].first, LogLevel::Warning);
    EXPECT_TRUE(logs.lines()[0].second.starts_with("sound: no sound device ("))
        << logs.lines()[0].second;
    EXPECT_TRUE(logs.lines()[0].second.ends_with("); the game plays silently"));
}

}  // namespace
}  // namespace ss

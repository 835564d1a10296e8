// The mixer: voice limits per clip and in all, the mix itself, the music loop, and the
// silent clock that ends voices when no output pulls the mix.
#include <vector>

#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "platform/audio.h"
#include "platform/world.h"

namespace ss {
namespace {

// Drives the mixer with flat or ramp clips whose output can be worked out by hand. The tests on a
// bare Audio move voices on in two ways: Mix produces samples, while AdvanceSilently just lets
// time pass. The tests on a whole runtime go through FrameDriver::Tick, and there outputAttached
// decides whether ticks run the voices out or leave that to whoever calls Mix. Clips have to be
// added before they can be played, since AddClip gives the id that Play and PlayMusic take.
std::vector<float> Constant(size_t length, float value) {
    return std::vector<float>(length, value);
}

TEST(AudioTest, EachClipKeepsToItsVoiceLimit) {
    struct Case {
        int limit;
        int plays;
        int voices;
    };
    // The cases are a limit of one under repeated plays, fewer plays than the limit, far more
    // plays than the limit, and a limit of 0, which still lets one voice through.
    for (const Case c : {Case{1, 5, 1}, Case{4, 3, 3}, Case{4, 100, 4}, Case{0, 2, 1}}) {
        Audio audio;
        const SoundId shot = audio.AddClip("shot", Constant(1000, 0.1f), c.limit);
        for (int i = 0; i < c.plays; ++i) audio.Play(shot);
        EXPECT_EQ(audio.voicesPlaying(shot), c.voices)
            << "limit " << c.limit << ", plays " << c.plays;
        std::vector<float> out(8);
        audio.Mix(out);
        // The clips are flat, so the first sample counts the voices: four at 0.1 give 0.4.
        EXPECT_NEAR(out[0], 0.1f * static_cast<float>(c.voices), 1e-6f)
            << "the mix holds the limited voices only";
    }
}

TEST(AudioTest, APlayBeyondTheLimitRestartsTheOldestVoice) {
    Audio audio;
    const SoundId hit = audio.AddClip("hit", Constant(100, 0.1f), 2);
    audio.Play(hit);
    audio.AdvanceSilently(50.0 / Audio::kSampleRate);
    audio.Play(hit);
    audio.Play(hit);  // takes the place of the first, 50 samples in
    // Both voices now stand at sample 60 of 100. Had the first one not been restarted it would
    // have reached 110 and ended, leaving one.
    audio.AdvanceSilently(60.0 / Audio::kSampleRate);
    EXPECT_EQ(audio.voicesPlaying(hit), 2) << "the restarted voice has 40 samples to go";
    // One sample more than the 40 left, so the end does not hang on rounding.
    audio.AdvanceSilently(41.0 / Audio::kSampleRate);
    EXPECT_EQ(audio.voicesPlaying(), 0);
}

TEST(AudioTest, AFullMixerDropsNewPlaysOfOtherClips) {
    Audio audio;
    std::vector<SoundId> clips;
    // A limit of 1 with one play per clip keeps the limit per clip out of the way, so the total is
    // what stops the last five. The names must differ, because a repeated name gives back the
    // first clip.
    for (int i = 0; i < Audio::kMaxVoices + 5; ++i) {
        clips.push_back(audio.AddClip("clip " + std::to_string(i), Constant(100, 0.01f), 1));
    }
    for (const SoundId clip : clips) audio.Play(clip);
    EXPECT_EQ(audio.voicesPlaying(), Audio::kMaxVoices);
    // The newcomer is dropped; it does not push out a playing voice of another clip.
    EXPECT_EQ(audio.voicesPlaying(clips.back()), 0);
}

TEST(AudioTest, TheMixIsClippedAndTheMusicLoops) {
    Audio audio;
    const SoundId loud = audio.AddClip("loud", Constant(4, 0.6f), 2);
    const SoundId loop = audio.AddClip("loop", {0.1f, 0.2f, 0.3f}, 1);
    audio.PlayMusic(loop, 1.0f);
    // Seven samples cover the three-sample loop twice and begin it a third time.
    std::vector<float> out(7);
    audio.Mix(out);
    const std::vector<float> looped{0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
    for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], looped[i]) << i;

    audio.StopMusic();
    audio.Play(loud);
    audio.Play(loud);
    audio.Mix(out);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "1.2 is clipped";
    // The same buffer held music from the last call, so a 0 here also shows that Mix overwrites
    // its output and does not add to it.
    EXPECT_FLOAT_EQ(out[4], 0.0f) << "the clip ended after four samples";
    EXPECT_EQ(audio.voicesPlaying(), 0);
}

TEST(AudioTest, AClipNameAddedTwiceKeepsTheFirstAndUnknownIdsPlayNothing) {
    Audio audio;
    const SoundId first = audio.AddClip("gate", Constant(10, 0.5f), 2);
    // The second call returns the existing id and its samples are ignored, so the length stays 10
    // and not 99.
    EXPECT_EQ(audio.AddClip("gate", Constant(99, 0.5f), 5), first);
    EXPECT_EQ(audio.clipLength(first), 10u);
    EXPECT_EQ(audio.FindClip("gate"), first);
    EXPECT_FALSE(audio.FindClip("none"));
    audio.Play(SoundId{});
    // Just one clip was added, so this id was never handed out.
    audio.Play(SoundId{42});
    audio.PlayMusic(SoundId{7});
    EXPECT_EQ(audio.voicesPlaying(), 0);
    EXPECT_FALSE(audio.musicPlaying());
}

TEST(AudioTest, WithNoOutputTheWorldRunsVoicesOutInSilence) {
    RuntimeOptions options;
    options.inMemorySettings = true;
    auto world = CreateRuntime(options);
    Audio& audio = world->Service<Audio>();
    const SoundId win = audio.AddClip("win", Constant(Audio::kSampleRate / 10, 0.2f), 1);  // 0.1 s
    audio.Play(win);
    world->time().timeScale(0.0f);  // a frozen game still hears its sounds end
    // Five frames are about 0.083 s, short of the clip's 0.1 s. The two further frames bring it to
    // about 0.117 s, past the end.
    for (int i = 0; i < 5; ++i) FrameDriver::Tick(*world, 1.0f / 60.0f);
    EXPECT_EQ(audio.voicesPlaying(win), 1);
    for (int i = 0; i < 2; ++i) FrameDriver::Tick(*world, 1.0f / 60.0f);
    EXPECT_EQ(audio.voicesPlaying(win), 0);

    audio.outputAttached(true);  // from now on the front end's pulls move it on
    audio.Play(win);
    // Half a second of ticks is five times the clip's length, but with an output attached and
    // nobody calling Mix the voice does not move.
    for (int i = 0; i < 30; ++i) FrameDriver::Tick(*world, 1.0f / 60.0f);
    EXPECT_EQ(audio.voicesPlaying(win), 1);
}

TEST(AudioTest, APausedWorldHoldsTheMusicAndTheVoicesWhereTheyStood) {
    RuntimeOptions options;
    options.inMemorySettings = true;
    auto world = CreateRuntime(options);
    Audio& audio = world->Service<Audio>();
    std::vector<float> ramp(400);
    // Every sample has its own value, (i + 1) / 1000, so an output value tells the position in the
    // loop: the hundredth sample is 0.1 and the next one 0.101.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i + 1) / 1000.0f;
    const SoundId loop = audio.AddClip("loop", ramp, 1);
    const SoundId win = audio.AddClip("win", Constant(Audio::kSampleRate / 10, 0.2f), 1);  // 0.1 s

    // Headless: the silent clock stands still while paused.
    audio.Play(win);
    world->time().paused(true);
    for (int i = 0; i < 30; ++i) FrameDriver::Tick(*world, 1.0f / 60.0f);
    EXPECT_EQ(audio.voicesPlaying(win), 1) << "half a second of pause ends no 0.1 s voice";
    world->time().paused(false);
    // Eight frames are about 0.133 s, enough to finish the 0.1 s voice even if it had not moved
    // before the pause.
    for (int i = 0; i < 8; ++i) FrameDriver::Tick(*world, 1.0f / 60.0f);
    EXPECT_EQ(audio.voicesPlaying(win), 0);

    // With a front end pulling the mix: silence while paused, then on from the same sample.
    audio.outputAttached(true);
    audio.PlayMusic(loop, 1.0f);
    FrameDriver::Tick(*world, 1.0f / 60.0f);
    std::vector<float> out(100);
    audio.Mix(out);
    EXPECT_FLOAT_EQ(out[99], 0.1f);
    world->time().paused(true);
    // The test ticks the world after changing the pause and before pulling the mix, and does so
    // again on resuming. Keep that order, as nothing here checks a pause without a tick.
    FrameDriver::Tick(*world, 1.0f / 60.0f);
    // If these three pulls of 100 moved the loop on, it would go from sample 100 to the end of its
    // 400, and the pull after the pause would start at 0.001 and not at 0.101.
    for (int i = 0; i < 3; ++i) {
        audio.Mix(out);
        for (const float sample : out) ASSERT_EQ(sample, 0.0f) << "paused music is silent";
    }
    world->time().paused(false);
    FrameDriver::Tick(*world, 1.0f / 60.0f);
    audio.Mix(out);
    EXPECT_FLOAT_EQ(out[0], 0.101f) << "the music goes on from where the pause held it";
    EXPECT_TRUE(audio.musicPlaying());
}

TEST(AudioTest, MixingAndPlayingAllocateNothing) {
    Audio audio;
    const SoundId shot = audio.AddClip("shot", Constant(3000, 0.1f), 4);
    const SoundId loop = audio.AddClip("loop", Constant(5000, 0.05f), 1);
    audio.PlayMusic(loop);
    std::vector<float> out(512);
    // Read after the clips, the music and the buffer are set up, so their allocations don't count.
    const uint64_t before = test::AllocationCount();
    // Two hundred rounds take the voices past their limit and over their ends, and 200 times 512
    // samples carry the music round its 5000 many times.
    for (int i = 0; i < 200; ++i) {
        audio.Play(shot, 0.5f);
        audio.Mix(out);
        audio.AdvanceSilently(0.016);
    }
    EXPECT_EQ(test::AllocationCount(), before);
}

}  // namespace
}  // namespace ss

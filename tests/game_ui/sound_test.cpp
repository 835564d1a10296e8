// The game's sound: the synthesised clips, the sound switch stored across a relaunch and
// shown on the music button, and a gun's worth of shots held to their voice limit.
#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "../services/temp_folder.h"
#include "engine/frame_driver.h"
#include "platform/audio.h"
#include "platform/ui.h"
#include "settings_world.h"
#include "ui/music_btn_ui.h"
#include "ui/music_manager.h"
#include "ui/sound_player.h"
#include "ui/sound_synth.h"

namespace ss {
namespace {

using test::GameWorld;

// The sound player and the music button of one launch.
struct SoundScene {
    // The button object stays inactive until both sprites are set, since its first picture is
    // chosen from them. The closing step lets the player and the button start, so the tests can
    // read the music state and the picture at once.
    explicit SoundScene(GameWorld& game) {
        game.world.CreateObject("Sound")->AddComponent<SoundPlayer>();
        GameObject* object = game.world.CreateObject("music", nullptr, false);
        object->AddComponent<Image>();
        object->AddComponent<Button>();
        button = object->AddComponent<MusicBtnUI>();
        button->musicOnSprite = Sprite{"music_on"};
        button->musicOffSprite = Sprite{"music_off"};
        object->SetActive(true);
        game.Step();
    }
    const std::string& picture() const { return button->btnImg.Get()->sprite().name; }
    MusicBtnUI* button;
};

TEST(SoundTest, EveryEffectAndTheMusicIsMadeAudibleAndClickFree) {
    for (const SoundEffectInfo& info : kSoundEffects) {
        const std::vector<float> clip = SynthesiseEffect(info.effect, Audio::kSampleRate);
        ASSERT_FALSE(clip.empty()) << info.name;
        float peak = 0.0f;
        // The peak is taken over absolute values: above 0.1 the clip can be heard, and up to 1 it
        // stays within full scale.
        for (const float s : clip) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f) << info.name;
        EXPECT_LE(peak, 1.0f) << info.name;
        // A clip that stopped far from zero would end in a jump, which is heard as a click.
        EXPECT_LT(std::abs(clip.back()), 0.02f) << info.name << " ends in silence";
        // As many samples as the sample rate make one second, the longest an effect may last.
        EXPECT_LE(clip.size(), static_cast<size_t>(Audio::kSampleRate)) << info.name << " is short";
        // Compared sample by sample, so a noise source in the synthesis has to give the same
        // sequence on every call.
        EXPECT_EQ(clip, SynthesiseEffect(info.effect, Audio::kSampleRate))
            << info.name << " is the same each time";
    }
    const std::vector<float> loop = SynthesiseMusicLoop(Audio::kSampleRate);
    ASSERT_FALSE(loop.empty());
    // Both ends lie within 0.02 of zero, so the jump from the last sample back to the first is
    // under 0.04.
    EXPECT_LT(std::abs(loop.front()), 0.02f);
    EXPECT_LT(std::abs(loop.back()), 0.02f) << "the loop restarts without a click";
}

TEST(SoundTest, TheSwitchIsStoredAcrossARelaunchAndShownOnTheButton) {
    // Outlives both worlds. The inner blocks destroy the first world before the second opens the
    // same folder, as a relaunch would, and the final constructor argument puts the settings on
    // disk.
    test::TempFolder data;
    {
        GameWorld game("iPhone10,3", data.path().string(), true);
        SoundScene scene(game);
        Audio& audio = game.world.Service<Audio>();
        EXPECT_TRUE(audio.musicPlaying()) << "no key: on";
        EXPECT_EQ(scene.picture(), "music_on");
        scene.button->btn.Get()->Click();
        EXPECT_FALSE(audio.musicPlaying());
        EXPECT_EQ(scene.picture(), "music_off");
        // The default of -1 tells a stored 0 apart from a key that was never written.
        EXPECT_EQ(game.settings().GetInt("MusicEnable", -1), 0);
    }
    {
        GameWorld game("iPhone10,3", data.path().string(), true);
        SoundScene scene(game);
        Audio& audio = game.world.Service<Audio>();
        EXPECT_FALSE(audio.musicPlaying()) << "still off after the relaunch";
        EXPECT_EQ(scene.picture(), "music_off");
        SoundPlayer::Play(game.world, SoundEffect::Win);
        EXPECT_EQ(audio.voicesPlaying(), 0) << "the switch silences the effects too";

        scene.button->btn.Get()->Click();
        EXPECT_TRUE(audio.musicPlaying());
        EXPECT_EQ(scene.picture(), "music_on");
        EXPECT_EQ(game.settings().GetInt("MusicEnable", -1), 1);
        SoundPlayer::Play(game.world, SoundEffect::Win);
        // One voice, not two: the win requested while the switch was off was dropped, not held
        // back until sound returned.
        EXPECT_EQ(audio.voicesPlaying(audio.FindClip("win")), 1);
    }
}

TEST(SoundTest, AGunFiringEveryFrameHoldsItsShotsToTheirLimit) {
    GameWorld game;
    SoundScene scene(game);
    Audio& audio = game.world.Service<Audio>();
    const SoundId shot = audio.FindClip(InfoOf(SoundEffect::Shot).name);
    // Without this check a missing clip would make the voice counts below meaningless.
    ASSERT_TRUE(shot);
    int most = 0;
    // 120 frames of 20 shots make 2400 requests. The count is read after the requests and before
    // the step, when it is at its highest, and equality shows that the limit is both reached and
    // kept.
    for (int frame = 0; frame < 120; ++frame) {
        for (int gun = 0; gun < 20; ++gun)
            SoundPlayer::Play(game.world, SoundEffect::Shot);  // a squad of 20
        SoundPlayer::Play(game.world, SoundEffect::CoinLanding);
        most = std::max(most, audio.voicesPlaying(shot));
        game.Step();
    }
    EXPECT_EQ(most, InfoOf(SoundEffect::Shot).voiceLimit);
    EXPECT_LE(audio.voicesPlaying(),
              InfoOf(SoundEffect::Shot).voiceLimit + InfoOf(SoundEffect::CoinLanding).voiceLimit);
    // The coin is requested after the 20 shots of its frame, so it would go unheard if the shots
    // could use up the whole mixer.
    EXPECT_GT(audio.voicesPlaying(audio.FindClip(InfoOf(SoundEffect::CoinLanding).name)), 0)
        << "the shots leave room for other effects";
}

TEST(SoundTest, WithoutAPlayerOrAMixerEffectsAreSilentNoOps) {
    // No services are installed in this world, so it has no mixer. The first call finds no player
    // at all; the second finds a player with nothing to play into.
    World bare;
    SoundPlayer::Play(bare, SoundEffect::Fail);  // nothing registered
    // An empty sink keeps the log lines of this bare world out of the test output.
    bare.log().SetSink([](LogLevel, std::string_view) {});
    bare.CreateObject("Sound")->AddComponent<SoundPlayer>();
    // The player can be found through instance once it has run a frame, which the next check
    // confirms, so the second call really goes through it.
    FrameDriver::Tick(bare, 1.0f / 60.0f);
    ASSERT_NE(SoundPlayer::instance(bare), nullptr);
    SoundPlayer::Play(bare, SoundEffect::Fail);  // a world without a mixer: nothing to play into
    // Also shows that playing an effect did not create a mixer as a side effect.
    EXPECT_EQ(bare.TryService<Audio>(), nullptr);
}

}  // namespace
}  // namespace ss

// The game's events as they sound: a win, a loss with its lost soldiers, and the reward's
// coins landing on the counter, each played through the sound player of the level scene.
#include <algorithm>

#include <gtest/gtest.h>

#include "level_scene.h"
#include "platform/audio.h"
#include "squad/solider.h"
#include "ui/sound_player.h"

namespace ss {
namespace {

// Adds a sound player to the level scene and reads the mixer straight after each event. Voices are
// counted at that instant, so the tests check before stepping time or, for the coins, sample frame
// by frame.
class SoundEventsTest : public test::LevelFixture {
protected:
    // Hides the base Launch in order to create the sound player before the scene starts; the
    // qualified call is what keeps it from calling itself.
    void Launch(const test::LevelSceneOptions& options) {
        world.CreateObject("Sound")->AddComponent<SoundPlayer>();
        LevelFixture::Launch(options);
    }
    int Voices(SoundEffect effect) {
        Audio& audio = world.Service<Audio>();
        return audio.voicesPlaying(audio.FindClip(InfoOf(effect).name));
    }
};

TEST_F(SoundEventsTest, AWinSoundsOnce) {
    Launch({.mapCount = 3, .soliderCount = 4});
    EXPECT_EQ(world.Service<Audio>().voicesPlaying(), 0);
    Win();
    EXPECT_EQ(Voices(SoundEffect::Win), 1);
    EXPECT_EQ(Voices(SoundEffect::Fail), 0);
}

TEST_F(SoundEventsTest, EachLostSoldierSoundsAndTheLastOneTheLossToo) {
    Launch({.mapCount = 3, .soliderCount = 3});
    level->startGame = true;
    // Gathered first, so that no soldier is removed while the carrier's child list is being
    // walked.
    std::vector<Solider*> soldiers;
    for (Transform* child : carrier->transform().children()) {
        if (auto* s = child->gameObject().GetComponent<Solider>()) soldiers.push_back(s);
    }
    ASSERT_EQ(soldiers.size(), 3u);
    squad->RemoveSolider(soldiers[0]);
    EXPECT_EQ(Voices(SoundEffect::SoliderLost), 1);
    EXPECT_EQ(Voices(SoundEffect::Fail), 0);
    squad->RemoveSolider(soldiers[1]);
    squad->RemoveSolider(soldiers[2]);
    // Three deaths fall in the same instant, but the voices playing stop at the effect's limit.
    EXPECT_EQ(Voices(SoundEffect::SoliderLost), InfoOf(SoundEffect::SoliderLost).voiceLimit);
    EXPECT_EQ(Voices(SoundEffect::Fail), 1) << "the last death loses the run";
}

TEST_F(SoundEventsTest, TheRewardsCoinsSoundAsTheyLand) {
    Launch({.mapCount = 3, .soliderCount = 4});
    Win();
    StepSeconds(3.6);
    ui->NextLevel();
    // Landing sounds are short and may be over by the last frame, so the highest count seen is
    // kept.
    int most = 0;
    for (int frame = 0; frame < 90; ++frame) {
        Step();
        most = std::max(most, Voices(SoundEffect::CoinLanding));
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, InfoOf(SoundEffect::CoinLanding).voiceLimit);
}

}  // namespace
}  // namespace ss

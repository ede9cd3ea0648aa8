// What a sound player node plays, rendered by OpenAL's wave backend into a file: the sound its loader found, at
// the player's volume and pitch.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "SGSoundLoaderNode.h"
#include "SGSoundPlayerNode.h"
#include "SoundManager.h"
#include "SoundTest.h"
#include "ZREngineAssetManager.h"

namespace {

// Sample rate shared by the tone files, the wave output and the analysis windows. kRate / 10 is
// 4410 samples, a tenth of a second, and kRate / 100 is 441.
constexpr int kRate = 44100;

// Set up during static initialisation, before any test runs, so every case in the fixture appends
// to one mono wave file at kRate.
const std::string kWaveFile = zrtest::renderOpenALToWaveFile("zrtest-players", "mono", kRate);

template <class Node>
using Held = std::unique_ptr<Node, ReleaseObject>;

void pauseFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

class SoundPlayerWave : public zrtest::SoundTest {
 protected:
  // The ASSERT comes before the base SetUp, so a failed wave render stops the test before any
  // sound is set up.
  void SetUp() override {
    ASSERT_FALSE(kWaveFile.empty());
    zrtest::SoundTest::SetUp();
    // Scripts resolve a sound name through project:pathForSound, which reads the sounds table that
    // tone fills in.
    engine.run("sounds = {} project = {} function project:pathForSound(name) return sounds[name] end");
  }
  // An Ogg Vorbis file of a sine, named for the scripts.
  void tone(const std::string& name, double seconds, double hertz) {
    std::string file = path(name + ".ogg");
    // For 0.4 seconds at 44100 Hz this writes 17640 frames of one channel.
    zrtest::writeOggVorbis(file, 1, kRate, zrtest::sine(static_cast<int>(seconds * kRate), 1, kRate, hertz, 0.3));
    engine.run("sounds['" + name + "'] = '" + file + "'");
  }
  void updateUntilQuiet() {
    auto start = std::chrono::steady_clock::now();
    // Loops until no source is playing, but never longer than 5 seconds, so a source that never
    // ends cannot hang the test.
    while (!voices.playingSources().empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      pauseFor(0.01);
      // The player's playing flag is checked after this loop, so the manager's update is what
      // turns it off once its source finishes.
      voices.update();
    }
  }

  zrtest::Engine engine{"function initEngine() end"};
  SoundManager voices;
  ZREngineAssetManager assets{engine.L()};
};

TEST_F(SoundPlayerWave, APlayerPlaysItsLoadersSoundAtItsVolumeAndPitch) {
  tone("note", 0.4, 440);
  Held<SGSoundLoaderNode> loader(new SGSoundLoaderNode(&assets));
  loader->name.setStringValue("note");
  struct Case {
    float volume, pitch;
    double hertz;  // 0: silence
  };
  // Pitch 2 should double the 440 Hz tone to 880 Hz. Volume 0 should leave only near-silence.
  for (const Case& c : {Case{1, 1, 440}, Case{1, 2, 880}, Case{0, 1, 0}}) {
    SCOPED_TRACE(::testing::Message() << "volume " << c.volume << ", pitch " << c.pitch);
    Held<SGSoundPlayerNode> player(new SGSoundPlayerNode(&voices));
    player->sound.setValue(&loader->asset);
    player->volume.setValue(c.volume);
    player->pitch.setValue(c.pitch);
    // The wave file grows across cases, so this snapshot lets writtenSince return only the samples
    // this case adds.
    std::string before = zrtest::readFile(kWaveFile);
    player->trigger.setValue(true);
    ASSERT_TRUE(player->playing.boolValue());
    updateUntilQuiet();
    EXPECT_FALSE(player->playing.boolValue());
    zrtest::waitForWaveFile(kWaveFile);
    zrtest::Samples played = zrtest::writtenSince(before, zrtest::readFile(kWaveFile));
    // At least 4410 samples must arrive, so the window search below has at least one full window
    // to measure.
    ASSERT_GT(played.size(), kRate / 10u);
    if (c.hertz == 0) {
      EXPECT_LT(zrtest::rms(played, 0, played.size()), 20);
    } else {
      EXPECT_GT(zrtest::rms(played, 0, played.size()), 500);
      // Measured over the loudest stretch, where the note sounds.
      double best = 0;
      size_t at = 0;
      // Windows of 4410 samples step by 441, and the loudest one is kept. For 17640 samples of
      // audio that is about 37 windows.
      for (size_t w = 0; w + kRate / 10 <= played.size(); w += kRate / 100) {
        double level = zrtest::rms(played, w, w + kRate / 10);
        if (level > best) best = level, at = w;
      }
      zrtest::Samples note(played.begin() + at, played.begin() + at + kRate / 10);
      // A 30 Hz tolerance separates 440 from 880 while allowing for the error of measuring over
      // one short window.
      EXPECT_NEAR(zrtest::frequency(note, kRate), c.hertz, 30);
    }
  }
}

}  // namespace

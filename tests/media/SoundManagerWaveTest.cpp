// Sounds loaded by the asset manager and played on the sound manager's voices, rendered by OpenAL's wave backend
// into a file: what the file holds is what was played.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "SoundManager.h"
#include "SoundManagerEntryPoints.h"
#include "SoundTest.h"
#include "ZRManagerModules.h"
#include "ZREngineAssetManager.h"

namespace {

constexpr int kRate = 44100;

const std::string kWaveFile = zrtest::renderOpenALToWaveFile("zrtest-voices", "mono", kRate);

using zrtest::dataSamples;
using zrtest::rms;
using zrtest::Samples;
using zrtest::writtenSince;

double frequency(const Samples& samples) { return zrtest::frequency(samples, kRate); }

void pauseFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

int g_finished = 0;
void countFinished(ZRAudioSource*) { ++g_finished; }

class SoundManagerWave : public zrtest::SoundTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(kWaveFile.empty());
    zrtest::SoundTest::SetUp();
    g_finished = 0;
    engine.run(
        "sounds, asked = {}, 0\n"
        "project = {}\n"
        "function project:pathForSound(name) asked = asked + 1 return sounds[name] end\n"
        "sharedSoundManager = soundManager.new()\n"
        "sharedAssetManager = assetManager.new()");
    voices = SoundManager_FromLuaState(engine.L());
    lua_getglobal(engine.L(), "sharedAssetManager");
    assets = ZRAssetManagerFromLua(engine.L(), lua_gettop(engine.L()));
    lua_pop(engine.L(), 1);
  }
  void TearDown() override { engine.run("sharedSoundManager:delete() sharedAssetManager:delete()"); }
  // An Ogg Vorbis file of a sine, named for the scripts.
  void tone(const std::string& name, double seconds, double hertz, double amplitude) {
    std::string file = path(name + ".ogg");
    int count = static_cast<int>(seconds * kRate);
    zrtest::writeOggVorbis(file, 1, kRate, zrtest::sine(count, 1, kRate, hertz, amplitude));
    engine.run("sounds['" + name + "'] = '" + file + "'");
  }
  ZRAudioSource* play(const std::shared_ptr<SGSound>& sound, bool looping) {
    ZRAudioSource* voice = voices->reserveSource();
    if (!voice) return nullptr;
    voice->setFinishedCallback(countFinished);
    voice->setLooping(looping);
    voice->queueBuffers(sound);
    voices->playSource(voice);
    return voice;
  }
  void updateUntilQuiet() {
    auto start = std::chrono::steady_clock::now();
    while (!voices->playingSources().empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      pauseFor(0.01);
      voices->update();
    }
  }
  std::string capture() const { return zrtest::readFile(kWaveFile); }

  zrtest::Engine engine{"function initEngine() end"};
  SoundManager* voices = nullptr;
  ZREngineAssetManager* assets = nullptr;
};

TEST_F(SoundManagerWave, ThirtyThreeSoundsAtOnceTakeAllThirtyTwoVoices) {
  // A low hum: 32 of them together stay below full scale. Long enough that the voices, started one after another,
  // all sound together for a while on a loaded machine too (half a second was not, once, under AddressSanitizer).
  tone("hum", 1.5, 100, 0.025);
  ASSERT_TRUE(voices && assets);
  std::shared_ptr<SGSound> sound = assets->soundForName("hum");
  ASSERT_TRUE(sound);
  EXPECT_EQ(assets->soundForName("hum"), sound) << "asked twice, loaded once";
  EXPECT_EQ(engine.number("asked"), 1);

  // One voice alone first, for the level of one sound.
  ASSERT_TRUE(play(sound, false));
  updateUntilQuiet();
  pauseFor(0.2);
  int played = 0;
  for (int i = 0; i < 33; ++i) played += play(sound, false) != nullptr;
  EXPECT_EQ(played, 32);
  EXPECT_EQ(sound.use_count(), 2 + 32) << "the test, the asset and every voice";
  updateUntilQuiet();
  EXPECT_EQ(g_finished, 33);
  EXPECT_EQ(voices->freeSources().size(), 32u);
  EXPECT_EQ(sound.use_count(), 2);

  // Read while the device runs, once the hum is in the file. The device is not paused here, so the file keeps its
  // header.
  zrtest::waitForWaveFile(kWaveFile);
  Samples samples = dataSamples(capture());
  // The loudest 100 ms window of each part: the single sound, then the 32 together.
  auto loudest = [&](size_t begin, size_t end) {
    double best = 0;
    for (size_t w = begin; w + kRate / 10 <= end; w += kRate / 100) best = std::max(best, rms(samples, w, w + kRate / 10));
    return best;
  };
  size_t split = 0;  // the first sample of the silence between the two parts
  for (size_t w = 0; w + kRate / 20 < samples.size(); w += kRate / 100) {
    if (rms(samples, 0, w) > 100 && rms(samples, w, w + kRate / 20) < 20) {
      split = w;
      break;
    }
  }
  ASSERT_GT(split, 0u) << "two separate stretches of sound";
  double one = loudest(0, split), all = loudest(split, samples.size());
  EXPECT_GT(one, 100);
  EXPECT_NEAR(all / one, 32, 4) << "one: " << one << ", together: " << all;
}

TEST_F(SoundManagerWave, SuspendSilencesTheDeviceAndResumeBringsTheSoundBack) {
  tone("note", 0.5, 440, 0.3);
  ASSERT_TRUE(voices && assets);
  std::shared_ptr<SGSound> sound = assets->soundForName("note");
  ASSERT_TRUE(sound);
  ZRAudioSource* voice = play(sound, true);
  ASSERT_TRUE(voice);
  pauseFor(0.3);

  SoundManager_Suspend(SoundManager_FromLuaState(engine.L()));
  std::string atSuspend = capture();
  pauseFor(0.4);
  EXPECT_EQ(capture(), atSuspend) << "nothing is mixed while suspended";
  voices->update();
  Samples before = dataSamples(atSuspend);
  EXPECT_GT(rms(before, before.size() / 2, before.size()), 3000);

  SoundManager_Resume(SoundManager_FromLuaState(engine.L()));
  pauseFor(0.3);
  EXPECT_EQ(voices->playingSources().count(voice), 1u) << "the looping voice went on";
  SoundManager::suspend();
  Samples after = writtenSince(atSuspend, capture());
  SoundManager::resume();
  voices->stopSource(voice);

  ASSERT_GT(after.size(), kRate / 10u) << "sound was mixed again after the resume";
  EXPECT_GT(rms(after, 0, after.size()), 3000);
  EXPECT_NEAR(frequency(after), 440, 15);
}

}  // namespace

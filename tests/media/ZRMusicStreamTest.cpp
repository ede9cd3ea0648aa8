// Music played through OpenAL's wave backend, which writes what it mixes to a file: the file holds the decoded
// tracks, as long as they were played, with pause, stop and looping taking effect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "ZRMusicManager.h"
#include "ZRMusicStream.h"
#include "ZRMusicTestFiles.h"
#include "ZROpenAL.h"

namespace {

constexpr int kRate = 44100;

std::string waveFile() { return "/tmp/zrtest-music-" + std::to_string(getpid()) + ".wav"; }

// The process's OpenAL device is opened once, on first use: point it at the wave backend before anything runs.
const bool kWaveBackend = [] {
  std::string config = "/tmp/zrtest-music-" + std::to_string(getpid()) + ".conf";
  std::ofstream(config) << "[general]\nchannels=stereo\nsample-type=int16\nfrequency=" << kRate
                        << "\n[wave]\nfile=" << waveFile() << "\n";
  setenv("ALSOFT_CONF", config.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  return true;
}();

// The stereo 16-bit samples of the wave file, left channel only.
std::vector<int16_t> capturedLeftChannel(const std::string& path) {
  std::string bytes = zrtest::readFile(path);
  size_t data = bytes.find("data");
  std::vector<int16_t> left;
  if (data == std::string::npos) return left;
  for (size_t i = data + 8; i + 4 <= bytes.size(); i += 4)
    left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  return left;
}

struct SoundRun {
  double start;     // seconds into the capture
  double duration;  // seconds
  double frequency;
};

// Stretches of sound, found in 10 ms windows, with the frequency of each from the spacing of its upward crossings
// of a band around zero (the mixer dithers its 16-bit output, which makes plain zero crossings noisy).
std::vector<SoundRun> soundingRuns(const std::vector<int16_t>& samples) {
  constexpr size_t kWindow = kRate / 100;
  std::vector<SoundRun> runs;
  bool inRun = false;
  size_t runStart = 0;
  auto close = [&](size_t end) {
    int crossings = 0;
    size_t first = 0, last = 0;
    bool low = false;
    for (size_t i = runStart; i < end; ++i) {
      if (samples[i] < -500) low = true;
      if (low && samples[i] > 500) {
        if (crossings++ == 0) first = i;
        last = i;
        low = false;
      }
    }
    double duration = static_cast<double>(end - runStart) / kRate;
    double frequency = crossings > 1 ? (crossings - 1) * static_cast<double>(kRate) / (last - first) : 0;
    runs.push_back({static_cast<double>(runStart) / kRate, duration, frequency});
  };
  for (size_t w = 0; w + kWindow <= samples.size(); w += kWindow) {
    double energy = 0;
    for (size_t i = w; i < w + kWindow; ++i) energy += double(samples[i]) * samples[i];
    bool sounding = std::sqrt(energy / kWindow) > 1000;
    if (sounding && !inRun) runStart = w;
    if (!sounding && inRun) close(w);
    inRun = sounding;
  }
  if (inRun) close(samples.size());
  return runs;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void waitUntilDone(const ZRMusicManager& manager) {
  auto start = Clock::now();
  while (manager.isPlaying() && secondsSince(start) < 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void pauseFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Plays a track for about `seconds`, ends it with `end` (pause or stop) and answers how long it really played.
double playFor(ZRMusicManager& manager, const std::string& path, bool looping, double seconds,
               void (ZRMusicManager::*end)()) {
  manager.playMusic(path, looping);
  auto start = Clock::now();
  pauseFor(seconds);
  EXPECT_TRUE(manager.isPlaying()) << path;
  (manager.*end)();
  return secondsSince(start);
}

TEST(MusicStream, TheWaveCaptureHoldsWhatWasPlayedForAsLongAsItPlayed) {
  ASSERT_TRUE(kWaveBackend);
  zrtest::TempDir dir;
  auto tone = [&](const char* name, double seconds, double frequency) {
    std::string path = (dir.path() / name).string();
    EXPECT_TRUE(zrtest::writeTone(path, {.seconds = seconds, .frequency = frequency}));
    return path;
  };
  const std::string once = tone("once.wav", 0.4, 440);
  const std::string looped = tone("loop.ogg", 0.25, 660);  // a whole number of periods: no click at the seam
  const std::string paused = tone("paused.m4a", 0.6, 550);
  const std::string stopped = tone("stopped.mp3", 1.0, 330);
  double loopPlayed = 0, beforePause = 0, beforeStop = 0;
  {
    ZRMusicManager manager(ZRMusicStream::open);
    manager.playMusic(once, false);
    ASSERT_TRUE(manager.isPlaying());
    waitUntilDone(manager);
    EXPECT_FALSE(manager.isPlaying());
    pauseFor(0.3);

    loopPlayed = playFor(manager, looped, true, 0.8, &ZRMusicManager::stopMusic);
    pauseFor(0.3);
    beforePause = playFor(manager, paused, false, 0.25, &ZRMusicManager::pauseMusic);
    pauseFor(0.3);
    manager.playMusic("", false);  // resumes
    waitUntilDone(manager);
    pauseFor(0.3);
    beforeStop = playFor(manager, stopped, false, 0.3, &ZRMusicManager::stopMusic);
    pauseFor(0.3);
  }
  zrplatform::suspendOpenAL();  // the wave backend completes its file when the device stops
  std::vector<SoundRun> runs = soundingRuns(capturedLeftChannel(waveFile()));
  unlink(waveFile().c_str());

  std::string found;
  for (const auto& run : runs)
    found += " [" + std::to_string(run.start) + " s: " + std::to_string(run.duration) + " s of " +
             std::to_string(run.frequency) + " Hz]";
  SCOPED_TRACE("sound found:" + found);
  ASSERT_EQ(runs.size(), 5u);
  // A length timed here may come out shorter by the stream's start (its first decoding) and longer by the time
  // the stream's thread takes to act on a pause or stop; the length of a whole track, and of the two parts of a
  // paused one, do not depend on timing.
  struct Expected {
    const char* what;
    double duration;
    double shorter;
    double longer;
    double frequency;
  };
  const Expected expected[] = {
      {"a track played out", 0.4, 0.04, 0.04, 440},
      {"a looping track until stopped", loopPlayed, 0.2, 0.3, 660},
      {"a track until paused", beforePause, 0.2, 0.3, 550},
      {"the rest of it once resumed", 0.6 - runs[2].duration, 0.06, 0.06, 550},
      {"a track until stopped", beforeStop, 0.2, 0.3, 330},
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_GE(runs[i].duration, expected[i].duration - expected[i].shorter) << expected[i].what;
    EXPECT_LE(runs[i].duration, expected[i].duration + expected[i].longer) << expected[i].what;
    EXPECT_NEAR(runs[i].frequency, expected[i].frequency, expected[i].frequency * 0.03) << expected[i].what;
  }
  EXPECT_GT(runs[1].duration, 2 * 0.25) << "the looping track started again";
  EXPECT_GT(runs[3].start - (runs[2].start + runs[2].duration), 0.1) << "the pause was silent";
}

TEST(MusicStream, AFileThatCannotBePlayedLogsAndMakesNoPlayer) {
  zrtest::TempDir dir;
  zrtest::LogCapture log;
  EXPECT_EQ(ZRMusicStream::open((dir.path() / "missing.m4a").string()), nullptr);
  dir.write("noise.mp3", std::string(2048, '\x13'));
  EXPECT_EQ(ZRMusicStream::open((dir.path() / "noise.mp3").string()), nullptr);
  EXPECT_EQ(log.count("ZRMusic : Could not open the music file"), 2u);
}

}  // namespace

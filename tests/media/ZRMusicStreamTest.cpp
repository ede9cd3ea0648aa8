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

#include "MediaTestSupport.h"
#include "TestSupport.h"
#include "ZRClock.h"
#include "ZRMusicManager.h"
#include "ZRMusicStream.h"
#include "ZRMusicTestFiles.h"
#include "ZROpenAL.h"

namespace {

constexpr int kRate = 44100;

const std::string kWaveFile = zrtest::renderOpenALToWaveFile("zrtest-music", "stereo", kRate);
std::string waveFile() { return kWaveFile; }
const bool kWaveBackend = !kWaveFile.empty();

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

constexpr size_t kWindow = kRate / 100;  // sound is looked for in windows of 10 ms

// Whether the window of samples from `at` sounds.
bool sounding(const std::vector<int16_t>& samples, size_t at) {
  double energy = 0;
  for (size_t i = at; i < at + kWindow; ++i) energy += double(samples[i]) * samples[i];
  return std::sqrt(energy / kWindow) > 1000;
}

// Stretches of sound, found in 10 ms windows, with the frequency of each from the spacing of its upward crossings
// of a band around zero (the mixer dithers its 16-bit output, which makes plain zero crossings noisy).
std::vector<SoundRun> soundingRuns(const std::vector<int16_t>& samples) {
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
    const bool sounds = sounding(samples, w);
    if (sounds && !inRun) runStart = w;
    if (!sounds && inRun) close(w);
    inRun = sounds;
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

// The capture is the test's clock: the device mixes in real time and writes what it mixed in order, a stdio
// buffer late at most. Plays are timed on it, from the first sound they put there, so neither a slow start of the
// stream nor a machine too busy to keep time shortens what the test expects. Each wait gives up after ten seconds
// and answers the frames captured when it ended.
template <class Done>
size_t waitForCapture(Done done) {
  auto start = Clock::now();
  std::vector<int16_t> samples = capturedLeftChannel(waveFile());
  while (!done(samples) && secondsSince(start) < 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    samples = capturedLeftChannel(waveFile());
  }
  return samples.size();
}

size_t waitForFrames(size_t frames) {
  return waitForCapture([&](const std::vector<int16_t>& samples) { return samples.size() >= frames; });
}

// Until a window from frame `from` on sounds; the frame it starts at.
size_t waitForSound(size_t from) {
  size_t found = from;
  waitForCapture([&](const std::vector<int16_t>& samples) {
    for (; found + kWindow <= samples.size(); found += kWindow)
      if (sounding(samples, found)) return true;
    return false;
  });
  return found;
}

// Until the last 50 ms captured, all after frame `from`, are silent.
size_t waitForSilence(size_t from) {
  return waitForCapture([&](const std::vector<int16_t>& samples) {
    constexpr size_t kQuiet = 5 * kWindow;
    if (samples.size() < from + kQuiet) return false;
    for (size_t w = samples.size() - kQuiet; w + kWindow <= samples.size(); w += kWindow)
      if (sounding(samples, w)) return false;
    return true;
  });
}

double seconds(size_t frames) { return static_cast<double>(frames) / kRate; }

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
  // Long enough that a test kept waiting by a busy machine still pauses or stops them before their end.
  constexpr double kLong = 2.0;
  const std::string paused = tone("paused.m4a", kLong, 550);
  const std::string stopped = tone("stopped.mp3", kLong, 330);
  size_t loopEnded = 0, pauseEnded = 0, stopEnded = 0;  // the frames captured when each timed play was ended
  {
    ZRMusicManager manager(ZRMusicStream::open);
    manager.playMusic(once, false);
    ASSERT_TRUE(manager.isPlaying());
    waitUntilDone(manager);
    EXPECT_FALSE(manager.isPlaying());
    size_t quiet = waitForSilence(0);

    // Plays a track until the capture holds `duration` of it, ends it with `end` (pause or stop) and waits for
    // the silence after it; the frames captured when it was ended.
    auto playFor = [&](const std::string& path, bool looping, double duration, void (ZRMusicManager::*end)()) {
      manager.playMusic(path, looping);
      waitForFrames(waitForSound(quiet) + static_cast<size_t>(duration * kRate));
      const size_t ended = capturedLeftChannel(waveFile()).size();
      EXPECT_TRUE(manager.isPlaying()) << path;
      (manager.*end)();
      quiet = waitForSilence(ended);
      return ended;
    };
    loopEnded = playFor(looped, true, 0.8, &ZRMusicManager::stopMusic);
    pauseEnded = playFor(paused, false, 0.25, &ZRMusicManager::pauseMusic);
    waitForFrames(quiet + static_cast<size_t>(0.3 * kRate));  // paused for 0.3 s of the capture
    manager.playMusic("", false);  // resumes
    waitUntilDone(manager);
    quiet = waitForSilence(quiet);
    stopEnded = playFor(stopped, false, 0.3, &ZRMusicManager::stopMusic);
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
  // A timed play lasts at least from its first sound to the moment it was ended, less a window of the search, and
  // less than its whole track: the pause or stop cut it short (how soon after the call is the machine's timing, not
  // checked here; the looping track ends long before the wait for its silence would give up). The length of a whole
  // track, and of the two parts of a paused one, do not depend on timing.
  struct Expected {
    const char* what;
    double least;
    double most;
    double frequency;
  };
  auto timed = [&](size_t run, size_t ended) { return seconds(ended) - runs[run].start - seconds(kWindow); };
  const Expected expected[] = {
      {"a track played out", 0.36, 0.44, 440},
      {"a looping track until stopped", timed(1, loopEnded), 9, 660},
      {"a track until paused", timed(2, pauseEnded), kLong - 0.1, 550},
      {"the rest of it once resumed", kLong - 0.06 - runs[2].duration, kLong + 0.06 - runs[2].duration, 550},
      {"a track until stopped", timed(4, stopEnded), kLong - 0.1, 330},
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_GE(runs[i].duration, expected[i].least) << expected[i].what;
    EXPECT_LE(runs[i].duration, expected[i].most) << expected[i].what;
    EXPECT_NEAR(runs[i].frequency, expected[i].frequency, expected[i].frequency * 0.03) << expected[i].what;
  }
  EXPECT_GT(runs[1].duration, 2 * 0.25) << "the looping track started again";
  EXPECT_GT(runs[3].start - (runs[2].start + runs[2].duration), 0.3) << "the pause was silent for as long as it lasted";
}

// Headless (the virtual clock) a track plays until the clock has moved past its length, counting only the time
// it was not paused, however far the device got; asked to play once more, it starts again.
TEST(MusicStream, OnTheVirtualClockATrackEndsByTheClockNotByTheDevice) {
  zrtest::TempDir dir;
  for (const char* name : {"tone.ogg", "tone.wav"}) {  // vorbisfile's and FFmpeg's
    const std::string path = (dir.path() / name).string();
    ASSERT_TRUE(zrtest::writeTone(path, {.seconds = 0.3})) << name;
    zrplatform::clock::useVirtual();
    {
      ZRMusicManager manager(ZRMusicStream::open);
      manager.playMusic(path, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the device has long played it out
      EXPECT_TRUE(manager.isPlaying()) << name;
      zrplatform::clock::advance(0.2);
      manager.pauseMusic();
      zrplatform::clock::advance(5.0);
      manager.playMusic("", false);  // goes on from where it was paused
      zrplatform::clock::advance(0.09);
      EXPECT_TRUE(manager.isPlaying()) << name;
      zrplatform::clock::advance(0.02);
      EXPECT_FALSE(manager.isPlaying()) << name;
    }
    zrplatform::clock::useReal();
  }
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

// The intro movie's sound through OpenAL's wave backend, which writes what the device mixes to a file: the sound
// starts with the pictures, is cut when the pictures finish or the screen is dismissed, and never changes when a
// picture shows.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "MediaTestSupport.h"
#include "TestSupport.h"
#include "ZRBundle.h"
#include "ZRDeviceProfile.h"
#include "ZRIntroMovieViewController.h"
#include "ZROpenAL.h"
#include "ZROverlay.h"

namespace zrshell {
namespace {

constexpr int kRate = 44100;
const std::string kWaveFile = zrtest::renderOpenALToWaveFile("zrtest-movie", "mono", kRate);
constexpr double kTick = 1.0 / 60.0;
constexpr size_t kWindow = kRate / 100;  // sound is looked for in windows of 10 ms
constexpr double kSounding = 1000;      // the fixture's tone is near 13,000

class Finished : public ZRIntroMovieViewControllerDelegate {
 public:
  void movieDidFinish() override { finished = true; }
  bool finished = false;
};

zrtest::Samples captured() { return zrtest::dataSamples(zrtest::readFile(kWaveFile)); }

// Waits (ten seconds at most: the device mixes in real time) for a sounding window from sample `from` on.
bool waitForSound(size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const zrtest::Samples samples = captured();
    for (size_t at = from; at + kWindow <= samples.size(); at += kWindow)
      if (zrtest::rms(samples, at, at + kWindow) > kSounding) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The loudest 10 ms window of a fifth of a second mixed from now on.
double loudestFromNow() {
  zrtest::waitForWaveFile(kWaveFile);  // what was mixed until now is in the file: the rest comes after
  const size_t from = captured().size();
  zrtest::Samples samples;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((samples = captured()).size() < from + kRate / 5 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  double loudest = 0;
  for (size_t at = from; at + kWindow <= samples.size(); at += kWindow)
    loudest = std::max(loudest, zrtest::rms(samples, at, at + kWindow));
  return loudest;
}

// The fixture: the pictures of movie/intro.m4v (0.9 s) over a 440 Hz tone of 3 s, so only the pictures' end or a
// dismissal can end the sound while a test watches it.
TEST(IntroMovieSound, PlaysWithThePicturesAndStopsWithThem) {
  ASSERT_FALSE(kWaveFile.empty());
  zrtest::TempDir bundle;
  bundle.write("zestrel_intro.m4v", zrtest::readFile(zrtest::fixturePath("movie/intro-tone.m4v")));
  zrplatform::setMainBundle(bundle.str());
  zrplatform::DeviceProfile phone;
  phone.scale = 1;
  zrplatform::setCurrentDevice(phone);
  zroverlay::Overlay overlay;
  overlay.setViewport(64, 64, 1.0f);

  // Presents a screen and starts its movie; true once its sound is heard.
  auto startHeard = [&](const std::shared_ptr<ZRIntroMovieViewController>& screen, Finished& delegate) {
    screen->setDelegate(&delegate);
    overlay.present(screen);
    const size_t before = captured().size();
    screen->startIntro();
    EXPECT_TRUE(screen->isSounding());
    return waitForSound(before);
  };

  // Finished by its pictures, at the same tick as the silent fixture: the sound decides nothing about them.
  auto screen = std::make_shared<ZRIntroMovieViewController>();
  Finished delegate;
  ASSERT_TRUE(startHeard(screen, delegate)) << "the movie's sound was never heard";
  int ticks = 0;
  while (!delegate.finished && ticks < 200) {
    overlay.advance(kTick);
    ++ticks;
  }
  EXPECT_EQ(ticks, 54);
  EXPECT_FALSE(screen->isSounding());
  EXPECT_LT(loudestFromNow(), kSounding) << "the sound goes on after the last picture";
  overlay.dismiss(screen);

  // Dismissed while it plays: pictures and sound stop, and the movie is over without having finished.
  auto dismissed = std::make_shared<ZRIntroMovieViewController>();
  Finished untold;
  ASSERT_TRUE(startHeard(dismissed, untold));
  for (int tick = 0; tick < 10; ++tick) overlay.advance(kTick);
  overlay.dismiss(dismissed);
  EXPECT_FALSE(dismissed->isSounding());
  EXPECT_FALSE(dismissed->isPlaying());
  EXPECT_LT(loudestFromNow(), kSounding) << "the sound goes on after the screen was dismissed";
  EXPECT_FALSE(untold.finished);

  zrplatform::setCurrentDevice({});
  zrplatform::setMainBundle("");
}

}  // namespace
}  // namespace zrshell

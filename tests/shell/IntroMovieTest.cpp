// The intro-movie screen over the overlay's virtual frame clock: which movie it picks, the start and finish reports
// and when they come, the pictures that reach the screen, and movies that cannot be played.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "ZRBundle.h"
#include "ZRDeviceProfile.h"
#include "ZRIntroMovieViewController.h"
#include "ZRNotificationCenter.h"
#include "ZROverlay.h"

namespace zrshell {
namespace {

constexpr double kTick = 1.0 / 60.0;

// The reports in the order they came: the delegate's and the started notification's.
class Recorder : public ZRIntroMovieViewControllerDelegate {
 public:
  Recorder() {
    // The observer is registered for any sender (nullptr object), so the test can check through
    // `sender` that the notification came from the screen itself.
    m_token = zrplatform::defaultCenter().addObserver(ZRIntroMovieStartedNotification, nullptr,
                                                      [this](const zrplatform::Notification& note) {
                                                        events.push_back("notification");
                                                        sender = note.object;
                                                      });
  }
  // The observer's block captures `this`, so it is removed here; without this a notification after
  // the Recorder is gone would write into freed memory, which matters for the per-case Recorders
  // in the last test.
  ~Recorder() override { zrplatform::defaultCenter().removeObserver(m_token); }
  void movieDidStart() override { events.push_back("start"); }
  void movieDidFinish() override { events.push_back("finish"); }

  std::vector<std::string> events;
  const void* sender = nullptr;

 private:
  zrplatform::NotificationCenter::Token m_token;
};

// Each test starts with an empty bundle directory, a phone profile at scale 1 and a presented
// screen whose delegate is the recorder; a test puts a movie in the bundle before calling
// startIntro.
class IntroMovieTest : public zrtest::GLTest {
 protected:
  void SetUp() override {
    // The base fixture's SetUp runs first so a GL context exists before the overlay and screen are
    // made and later drawn.
    zrtest::GLTest::SetUp();
    zrplatform::setMainBundle(m_bundle.str());
    zrplatform::DeviceProfile phone;
    phone.scale = 1;
    zrplatform::setCurrentDevice(phone);
    m_overlay = std::make_unique<zroverlay::Overlay>();
    m_overlay->setViewport(64, 64, 1.0f);
    m_screen = std::make_shared<ZRIntroMovieViewController>();
    m_screen->setDelegate(&m_recorder);
    m_overlay->present(m_screen);
  }
  void TearDown() override {
    // The screen and overlay go before the device profile and bundle are reset, so later tests
    // start from the defaults.
    m_screen.reset();
    m_overlay.reset();
    zrplatform::setCurrentDevice({});
    zrplatform::setMainBundle("");
  }

  // This is the name introMovieURL picks for the phone profile at scale 1 that SetUp sets.
  void putMovie(const std::string& bytes) { m_bundle.write("zestrel_intro.m4v", bytes); }
  void putFixture() { putMovie(zrtest::readFile(zrtest::fixturePath("movie/intro.m4v"))); }

  // Display ticks until the movie is reported finished (at most `limit`); how many it took.
  int ticksUntilFinished(int limit) {
    // Counting starts at 1, so the result is the tick at which the finish came; -1 means `limit`
    // ticks passed without it.
    for (int tick = 1; tick <= limit; ++tick) {
      m_overlay->advance(kTick);
      if (!m_recorder.events.empty() && m_recorder.events.back() == "finish") return tick;
    }
    return -1;
  }

  // Draws the overlay over a black frame and reads the pixel at (x, y), counted from the top.
  zrtest::Pixel drawnAt(int x, int y) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_overlay->draw(64, 64, 1.0f);
    zrtest::Pixel pixel{};
    // glReadPixels counts rows from the bottom, so a top-based y in the 64-row frame is row 63 -
    // y; for example y = 3 reads row 60.
    glReadPixels(x, 63 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
  }

  zrtest::TempDir m_bundle;
  // Declared before the overlay and screen so it is destroyed after them, while the screen still
  // holds it as its delegate.
  Recorder m_recorder;
  std::unique_ptr<zroverlay::Overlay> m_overlay;
  std::shared_ptr<ZRIntroMovieViewController> m_screen;
};

void expectColour(const zrtest::Pixel& pixel, int r, int g, int b, const std::string& when) {
  constexpr int kTolerance = 12;  // lossy coding and the conversion from YUV
  EXPECT_LE(std::abs(pixel[0] - r), kTolerance) << when;
  EXPECT_LE(std::abs(pixel[1] - g), kTolerance) << when;
  EXPECT_LE(std::abs(pixel[2] - b), kTolerance) << when;
}

TEST_F(IntroMovieTest, PicksTheMovieForTheDevice) {
  struct Case {
    zrplatform::DeviceIdiom idiom;
    double scale;
    const char* name;
  };
  // A Pad takes the iPad movie at every scale; a Phone takes the @2x movie only at scale 2, and
  // scales 1 and 3 both fall back to the plain name.
  const Case cases[] = {
      {zrplatform::DeviceIdiom::Pad, 2, "zestrel_intro-iPad.m4v"},
      {zrplatform::DeviceIdiom::Pad, 1, "zestrel_intro-iPad.m4v"},
      {zrplatform::DeviceIdiom::Phone, 2, "zestrel_intro@2x.m4v"},
      {zrplatform::DeviceIdiom::Phone, 1, "zestrel_intro.m4v"},
      {zrplatform::DeviceIdiom::Phone, 3, "zestrel_intro.m4v"},
  };
  for (const Case& c : cases) {
    zrplatform::DeviceProfile device;
    device.idiom = c.idiom;
    device.scale = c.scale;
    zrplatform::setCurrentDevice(device);
    EXPECT_EQ(ZRIntroMovieViewController::introMovieURL(), m_bundle.str() + "/" + c.name) << c.scale;
  }
  // Only orientation 1 of 0 to 4 is accepted, matching the single value 2 that is reported as
  // supported.
  EXPECT_EQ(ZRIntroMovieViewController::supportedInterfaceOrientations(), 2);
  EXPECT_TRUE(ZRIntroMovieViewController::shouldAutorotateToInterfaceOrientation(1));
  for (int orientation : {0, 2, 3, 4})
    EXPECT_FALSE(ZRIntroMovieViewController::shouldAutorotateToInterfaceOrientation(orientation)) << orientation;
}

TEST_F(IntroMovieTest, ReportsTheStartAtOnceAndTheFinishWhenTheLastPictureHasHadItsTime) {
  putFixture();
  m_screen->startIntro();
  // Both reports come synchronously inside startIntro, the notification before the delegate's
  // start.
  EXPECT_EQ(m_recorder.events, (std::vector<std::string>{"notification", "start"}));
  EXPECT_EQ(m_recorder.sender, m_screen.get());
  EXPECT_TRUE(m_screen->isPlaying());
  // The event list checked after the finish shows that this second call added no second start.
  m_screen->startIntro();  // once only
  // Taps on a movie without controls neither end it nor reach the game.
  EXPECT_TRUE(m_overlay->touchBegan(1, {32, 32}));
  EXPECT_TRUE(m_overlay->touchEnded(1, {32, 32}));
  // Nine pictures at 10 a second: 0.9 s, which 60 ticks a second reach at the 54th.
  EXPECT_EQ(ticksUntilFinished(200), 54);
  EXPECT_EQ(m_recorder.events, (std::vector<std::string>{"notification", "start", "finish"}));
  EXPECT_FALSE(m_screen->isPlaying());
  // Thirty more ticks are half a second past the end, enough to catch a repeated finish.
  for (int tick = 0; tick < 30; ++tick) m_overlay->advance(kTick);
  EXPECT_EQ(m_recorder.events.size(), 3u) << "finished once";
}

TEST_F(IntroMovieTest, EachPictureReachesTheScreenWhenItIsDue) {
  putFixture();
  m_screen->startIntro();
  // The 32 × 24 picture fitted into the 64 × 64 screen: 64 × 48, centred, with the screen's white above and below.
  struct Step {
    int ticks;  // advanced before drawing
    int r, g, b;
    const char* when;
  };
  // Ticks add up: 17 ticks are 17/60 ≈ 0.283 s, 2 more are 19/60 ≈ 0.317 s, so the change from red
  // to green falls between them at 0.3 s; 18 more are 37/60 ≈ 0.617 s.
  const Step steps[] = {
      {0, 255, 0, 0, "before the first tick"},
      {17, 255, 0, 0, "at 0.28 s"},
      {2, 0, 255, 0, "at 0.32 s"},
      {18, 0, 0, 255, "at 0.62 s"},
  };
  for (const Step& step : steps) {
    for (int i = 0; i < step.ticks; ++i) m_overlay->advance(kTick);
    expectColour(drawnAt(32, 32), step.r, step.g, step.b, step.when);
    // The 48-row picture centred in 64 rows leaves rows 0 to 7 and 56 to 63 white, so y = 3 lies
    // above it.
    expectColour(drawnAt(32, 3), 255, 255, 255, std::string(step.when) + ", above the picture");
  }
  ASSERT_GT(ticksUntilFinished(200), 0);
  expectColour(drawnAt(32, 32), 255, 255, 255, "after the end: the white screen");
}

TEST_F(IntroMovieTest, AMovieThatCannotBePlayedIsReportedFinishedAtOnceAndLogged) {
  struct Case {
    const char* name;
    bool present;
    std::string bytes;
  };
  std::string fixture = zrtest::readFile(zrtest::fixturePath("movie/intro.m4v"));
  const Case cases[] = {
      {"missing", false, ""},
      {"not a movie", true, "plain words, not a movie\n"},
      {"only its first bytes", true, fixture.substr(0, 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's file is removed first, so the "missing" case truly has none.
    std::filesystem::remove(m_bundle.path() / "zestrel_intro.m4v");
    if (c.present) putMovie(c.bytes);
    auto screen = std::make_shared<ZRIntroMovieViewController>();
    // A fresh screen and recorder per case keep these reports apart from the fixture's screen,
    // which stays presented.
    Recorder recorder;
    screen->setDelegate(&recorder);
    m_overlay->present(screen);
    // The capture must exist before startIntro, since the failure is logged during that call.
    zrtest::LogCapture log;
    screen->startIntro();
    // Only a finish, with no start and no started notification, arrives within startIntro itself.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"finish"});
    EXPECT_TRUE(log.contains("zestrel_intro.m4v cannot be played")) << log.text();
    EXPECT_FALSE(screen->isPlaying());
    for (int tick = 0; tick < 10; ++tick) m_overlay->advance(kTick);
    EXPECT_EQ(recorder.events.size(), 1u);
    expectColour(drawnAt(32, 32), 255, 255, 255, "the white screen");
    // Dismissed so the next case's screen is not presented over this one.
    m_overlay->dismiss(screen);
  }
}

}  // namespace
}  // namespace zrshell

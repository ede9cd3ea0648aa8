// The banner plug-in over the bridge: format codes, the fade state machine with late ends and loads, the banner
// action's pause and play, the house banners' list, loads, failures and rotation.
#include <gtest/gtest.h>

#include "PluginRecorders.h"
#include "ZRApplication.h"
#include "ZRBannerAdSupport.h"
#include "ZRBannerHelper.h"
#include "ZRClock.h"
#include "ZRHouseBannerList.h"
#include "ZRHouseBannerProvider.h"
#include "ZRMainQueue.h"
#include "ZRShellNotifications.h"

namespace {

using zrplugins::ZRBannerAdSupport;
using zrtest::ShellHarness;
using zrtest::ShellOptions;
using Lines = std::vector<std::string>;

// Info keys that choose the house-banner provider, whose tags the later tests count as "p=iad".
const char* kHouseProvider = "<key>BannerProvider</key><string>iad</string>";

// Writes two 8 × 2 pictures and a list that turns every 5 seconds, so the rotation test sees a, b
// and then a again.
void twoBanners(const zrtest::TempDir& bundle) {
  zrtest::writePicture(bundle, "ads/a.png", 8, 2, {0, 0, 255, 255});
  zrtest::writePicture(bundle, "ads/b.png", 8, 2, {0, 255, 0, 255});
  bundle.write("HouseBanners.json",
               R"({"rotationSeconds": 5, "banners": [{"image": "ads/a.png", "url": "https://a.example/"},
                                                     {"image": "ads/b.png", "url": "https://b.example/"}]})");
}

// Writes one picture and a list with no rotationSeconds, which the list test shows reads as 30
// seconds, so no turn comes within these tests.
void oneBanner(const zrtest::TempDir& bundle) {
  zrtest::writePicture(bundle, "ads/a.png", 8, 2, {0, 0, 255, 255});
  bundle.write("HouseBanners.json", R"({"banners": [{"image": "ads/a.png", "url": "https://a.example/"}]})");
}

// The arguments are pasted in as script text, so string arguments need their own quotes, as in
// "'ShowBanner', 1".
void call(ShellHarness& shell, const std::string& arguments) {
  shell.run("callbacks.callExternalFunction(" + arguments + ")");
}

// True only when the banner is a direct child of the overlay's root. A null view counts as not
// placed, so cases that end with no banner compare equal to false.
bool placed(ShellHarness& shell, const zroverlay::ViewPtr& banner) {
  const auto& children = shell.controller().overlay().root().children();
  return banner && std::find(children.begin(), children.end(), banner) != children.end();
}

// Each code goes through the bridge to ShowBanner and is then hidden, so every case starts with no
// banner. The placement is read from the frame's y on the 320 × 480 window, and the vertical
// formats place nothing.
TEST(BannerFormat, CodesDecodeToASizeAPositionAndTheHouseBannersPlacement) {
  struct Case {
    double code;
    int32_t sizeIndex;
    int32_t position;
    bool vertical;
    const char* placement;  // with the house banners on a 320 × 480 window: "top", "bottom" or "none"
  } cases[] = {
      {0, 0, 0, false, "top"},       {1, 0, 1, false, "bottom"},   {2, 2, 0, false, "top"},
      {3, 2, 1, false, "bottom"},    {4, 4, 0, true, "none"},      {5, 4, 1, true, "none"},
      {7, 4, 3, true, "none"},       {8, 8, 0, false, "top"},      {9, 8, 1, false, "bottom"},
      {12, 12, 0, false, "top"},     {13, 12, 1, false, "bottom"}, {-1, 12, -13, false, "top"},
      // Above 2^32 the low 32 bits decide, in every conversion alike.
      {4294967297.0, 0, 1, false, "bottom"}, {4294967301.0, 4, 1, true, "none"},
  };
  auto shell = zrtest::launchWithPlugin<ZRBannerAdSupport>({.infoKeys = kHouseProvider}, oneBanner);
  auto& plugin = zrtest::pluginOf<ZRBannerAdSupport>(*shell);
  for (const auto& c : cases) {
    // Codes above 2^32 reach the helpers as full 64-bit values. For example, 4294967297 is 2^32 +
    // 1, and the table expects the same answers as for code 1.
    const auto format = static_cast<int64_t>(c.code);
    EXPECT_EQ(zrplugins::ZRBannerHelper::sizeIndex(format), c.sizeIndex) << c.code;
    EXPECT_EQ(zrplugins::ZRBannerHelper::positionIndex(format), c.position) << c.code;
    EXPECT_EQ(zrplugins::ZRBannerHelper::isVertical(format), c.vertical) << c.code;
    char number[32];
    // "%.0f" writes the whole number with no decimals or exponent, so the script receives exactly
    // the code the helpers were given.
    snprintf(number, sizeof number, "%.0f", c.code);
    call(*shell, std::string("'ShowBanner', ") + number);
    std::string placement = "none";
    if (plugin.bannerView()) {
      const zroverlay::Rect frame = plugin.bannerView()->frame();
      EXPECT_EQ(frame.size(), (zroverlay::Size{320, 50})) << c.code;
      // 430 is 480 − 50, the bottom edge of the window less the banner's height; any other y is
      // "elsewhere" and fails the comparison.
      placement = frame.y == 0 ? "top" : frame.y == 430 ? "bottom" : "elsewhere";
      EXPECT_TRUE(placed(*shell, plugin.bannerView())) << c.code;
      EXPECT_EQ(plugin.bannerView()->opacity(), 0.0f) << c.code;  // invisible until it loads
    }
    EXPECT_EQ(placement, c.placement) << c.code;
    // Hiding must drop the view at once, before any fade runs, or the next case would start with a
    // banner already placed.
    call(*shell, "'HideBanner'");
    EXPECT_FALSE(plugin.bannerView()) << c.code;
  }
  EXPECT_EQ(zrplugins::ZRBannerHelper::size(9), (zrplugins::ZRBannerSize{468, 60}));
  EXPECT_EQ(zrplugins::ZRBannerHelper::size(-1), (zrplugins::ZRBannerSize{728, 90}));
}

TEST(BannerFormat, TheLandscapeBannerIsWideAndLow) {
  auto shell = zrtest::launchWithPlugin<ZRBannerAdSupport>({.infoKeys = kHouseProvider}, oneBanner);
  // In the 480 × 320 landscape window, the bottom banner of code 1 is expected at y 288, which is
  // 320 − 32: full width and 32 points high.
  shell->controller().overlay().setViewport(480, 320, 1.0f);
  call(*shell, "'ShowBanner', 1");
  auto& plugin = zrtest::pluginOf<ZRBannerAdSupport>(*shell);
  ASSERT_TRUE(plugin.bannerView());
  EXPECT_EQ(plugin.bannerView()->frame(), (zroverlay::Rect{0, 288, 480, 32}));
}

// A provider that hands out one view until it is freed, counting both.
struct RecordingProvider : zrplugins::ZRBannerAdProvider {
  // The identifier shows up in the tags as "p=rec".
  const char* bannerAdProviderIdentifier() const override { return "rec"; }
  // Hands back the same view until freeBannerAd resets it, so a second show before a free counts
  // no new banner.
  zroverlay::ViewPtr generateBannerAdWithFormat(int64_t) override {
    if (!banner) {
      banner = std::make_shared<zroverlay::View>(zroverlay::Rect{0, 0, 320, 50});
      ++generated;
    }
    return banner;
  }
  void freeBannerAd() override {
    ++frees;
    banner.reset();
  }
  zroverlay::ViewPtr banner;
  int generated = 0;
  int frees = 0;
};

// Each case runs its steps on a fresh shell. The state numbers are compared as the plug-in reports
// them: 3 appears both for a banner placed before its first load and after a banner is removed.
TEST(BannerStates, ShowLoadHideFailAndAnimationEnds) {
  struct Case {
    std::vector<std::string> steps;
    int32_t state;
    bool shown;      // a banner is placed in the game view
    float opacity;   // of the banner placed
    bool animating;  // a fade of the placed banner is under way
    int adShown;
    int failed;
    int generated;
    int frees;
  } cases[] = {
      {{"show", "load", "end"}, 2, true, 1, false, 1, 0, 1, 0},
      {{"show"}, 3, true, 0, false, 0, 0, 1, 0},
      {{"show", "load"}, 0, true, 0, true, 1, 0, 1, 0},
      {{"show", "hide"}, 3, false, 0, false, 0, 0, 1, 1},
      // Hidden while fading in: removed at once, and the fade's end changes nothing.
      {{"show", "load", "hide", "end"}, 3, false, 0, false, 1, 0, 1, 1},
      // Later loads are counted without a new fade.
      {{"show", "load", "end", "load"}, 2, true, 1, false, 2, 0, 1, 0},
      {{"show", "load", "end", "hide"}, 1, true, 1, true, 1, 0, 1, 0},
      {{"show", "load", "end", "hide", "end"}, 3, false, 0, false, 1, 0, 1, 1},
      {{"show", "load", "end", "fail"}, 1, true, 1, true, 1, 1, 1, 0},
      {{"show", "load", "end", "fail", "end"}, 3, false, 0, false, 1, 1, 1, 1},
      {{"show", "fail"}, 3, false, 0, false, 0, 1, 1, 1},
      // A second show before the first load keeps the same banner.
      {{"show", "show", "load"}, 0, true, 0, true, 1, 0, 1, 0},
      // Shown again while fading out: the old banner goes, the new one is not moved by the old fade's end.
      {{"show", "load", "end", "hide", "show", "end"}, 3, true, 0, false, 1, 0, 2, 1},
      {{"show", "load", "end", "show", "load", "end"}, 2, true, 1, false, 2, 0, 2, 1},
      // Loads for no banner show nothing and count nothing.
      {{"load"}, 3, false, 0, false, 0, 0, 0, 0},
      {{"show", "hide", "load", "end"}, 3, false, 0, false, 0, 0, 1, 1},
  };
  for (const auto& c : cases) {
    zrtest::TagRecorder tags;
    auto shell = zrtest::launchWithPlugin<ZRBannerAdSupport>({});
    auto& plugin = zrtest::pluginOf<ZRBannerAdSupport>(*shell);
    // The recorder replaces the provider before any step, and the reference is kept because the
    // plug-in takes ownership of it.
    auto provider = std::make_unique<RecordingProvider>();
    RecordingProvider& recording = *provider;
    plugin.setAdProvider(std::move(provider));
    std::string name;
    for (const std::string& step : c.steps) {
      name += step + " ";
      if (step == "show") call(*shell, "'ShowBanner', 0");
      if (step == "hide") call(*shell, "'HideBanner'");
      // Loads and failures are sent straight to the plug-in, as a provider would report them, with
      // no main-queue round.
      if (step == "load") plugin.adDidLoad();
      if (step == "fail") plugin.adLoadFailedWithError("none");
      // One second of overlay time is more than any fade takes, so a fade under way ends within
      // this one advance.
      if (step == "end") shell->controller().overlay().advance(1.0);
    }
    EXPECT_EQ(plugin.adAnimationState(), c.state) << name;
    EXPECT_EQ(placed(*shell, plugin.bannerView()), c.shown) << name;
    EXPECT_EQ(shell->controller().overlay().root().children().size(), c.shown ? 1u : 0u) << name;
    // Opacity and running fades are checked only for a placed banner, and that banner must be the
    // provider's current view, not one it has freed.
    if (c.shown && plugin.bannerView()) {
      EXPECT_EQ(plugin.bannerView(), recording.banner) << name;
      EXPECT_EQ(plugin.bannerView()->opacity(), c.opacity) << name;
      EXPECT_EQ(plugin.bannerView()->hasAnimations(), c.animating) << name;
    }
    EXPECT_EQ(tags.count("adShown p=rec"), c.adShown) << name;
    EXPECT_EQ(tags.count("adFailedToLoad p=rec"), c.failed) << name;
    EXPECT_EQ(recording.generated, c.generated) << name;
    EXPECT_EQ(recording.frees, c.frees) << name;
  }
}

TEST(BannerStates, WithoutAProviderNothingIsShownOrTagged) {
  // With no provider key, or one naming an unknown provider, no provider is set. ShowBanner then
  // places nothing and no tag is sent, even after the main queue runs.
  for (const char* keys : {"", "<key>BannerProvider</key><string>other</string>"}) {
    zrtest::TagRecorder tags;
    auto shell = zrtest::launchWithPlugin<ZRBannerAdSupport>({.infoKeys = keys}, oneBanner);
    call(*shell, "'ShowBanner', 1");
    zrplatform::mainQueue().drain();
    call(*shell, "'HideBanner'");
    EXPECT_FALSE(zrtest::pluginOf<ZRBannerAdSupport>(*shell).adProvider()) << keys;
    EXPECT_TRUE(shell->controller().overlay().root().children().empty()) << keys;
    EXPECT_EQ(tags.take(), Lines{}) << keys;
  }
}

TEST(BannerStates, OrientationsAreSupportedAsTheGameListsThem) {
  auto shell = zrtest::launchWithPlugin<ZRBannerAdSupport>(
      {.infoKeys = "<key>UISupportedInterfaceOrientations</key><array>"
                   "<string>UIInterfaceOrientationPortrait</string>"
                   "<string>UIInterfaceOrientationLandscapeLeft</string></array>"});
  auto& plugin = zrtest::pluginOf<ZRBannerAdSupport>(*shell);
  std::vector<bool> supported;
  // The test expects only codes 1 and 4 to be supported for the two entries listed in the info
  // keys, and every other code in 0 to 5 to be refused.
  for (long long orientation = 0; orientation <= 5; ++orientation)
    supported.push_back(plugin.isSupportedOrientation(orientation));
  EXPECT_EQ(supported, (std::vector<bool>{false, true, false, false, true, false}));
}

TEST(BannerAction, ATapPausesTheGameUntilTheWindowHasTheFocusAgain) {
  struct Case {
    const char* name;
    bool openerAccepts;
    std::vector<std::string> steps;
    int pauseCount;  // after the steps
    int opened;
  } cases[] = {
      {"tap, focus lost, focus back", true, {"tap", "resign", "active"}, 0, 1},
      {"tap, still in front", true, {"tap"}, 1, 1},
      {"tap, then the focus comes back", true, {"tap", "resign", "active", "tap"}, 1, 2},
      {"tap, tap", true, {"tap", "tap"}, 1, 1},
      {"tap, hibernate", true, {"tap", "hibernate"}, 0, 1},
      // Going to the background with no action under way must not resume the game.
      {"background, no tap", true, {"resign", "hibernate"}, 1, 0},
      {"background, no tap, back", true, {"resign", "hibernate", "active"}, 0, 0},
      {"tap, banner replaced", true, {"tap", "show"}, 0, 1},
      {"refused address", false, {"tap"}, 0, 1},
  };
  for (const auto& c : cases) {
    zrtest::TagRecorder tags;
    zrtest::OpenerRecorder opener(c.openerAccepts);
    // Each case starts from a bottom banner that has loaded and finished fading in, so a tap
    // reaches a banner that is fully shown.
    auto shell = zrtest::launchWithPlugin<ZRBannerAdSupport>({.infoKeys = kHouseProvider}, oneBanner);
    auto& plugin = zrtest::pluginOf<ZRBannerAdSupport>(*shell);
    call(*shell, "'ShowBanner', 1");
    // Draining the queue delivers the house provider's load answer, which starts the fade-in that
    // the one-second advance then completes.
    zrplatform::mainQueue().drain();
    shell->controller().overlay().advance(1.0);
    ASSERT_EQ(plugin.adAnimationState(), ZRBannerAdSupport::Shown) << c.name;
    shell->log();
    auto& app = zrplatform::sharedApplication();
    for (const std::string& step : c.steps) {
      if (step == "tap") {
        // The empty name presses the banner's control. The press must be handled, or the pause and
        // open counts below would mean nothing.
        ASSERT_TRUE(shell->controller().overlay().pressControl("")) << c.name;
      }
      if (step == "resign") app.resignActive();
      if (step == "active") app.becomeActive();
      // Hibernation is posted as a notification rather than sent through the application object.
      if (step == "hibernate") zrplatform::defaultCenter().post(zrshell::ZRAppWillHibernate);
      if (step == "show") call(*shell, "'ShowBanner', 1");
    }
    // A tap adds one pause, which is undone only when the focus comes back, the app hibernates,
    // the banner is replaced, or the opener refuses the address. A second tap adds no second
    // pause.
    EXPECT_EQ(shell->view().pauseCount(), c.pauseCount) << c.name;
    EXPECT_EQ(static_cast<int>(opener.opened.size()), c.opened) << c.name;
    EXPECT_EQ(tags.count("adClicked p=iad"), c.opened) << c.name;
    if (c.opened) {
      EXPECT_EQ(opener.opened[0], "https://a.example/") << c.name;
      // The tap's pause is a system pause.
      EXPECT_EQ(shell->log({"systemInitiatedPause", "behaviorInitiatedPause"}).at(0), "systemInitiatedPause") << c.name;
    }
  }
}

// The cases expect a missing rotation to read as 30 and anything below 1 to be raised to 1. They
// expect zero, string numbers, missing or non-string fields, paths that are absolute or climb with
// "..", and malformed JSON to be refused.
TEST(HouseBanners, ListsAreReadStrictly) {
  struct Case {
    const char* text;
    bool valid;
    double rotation;
    size_t banners;
  } cases[] = {
      {R"({"banners": [{"image": "a.png", "url": "https://a/"}]})", true, 30, 1},
      {R"({"rotationSeconds": 2.5, "banners": []})", true, 2.5, 0},
      {R"({"rotationSeconds": 1e-300, "banners": []})", true, 1, 0},
      {R"({"rotationSeconds": 0.5, "banners": []})", true, 1, 0},
      {R"({"banners": [{"image": "ads/../../a.png", "url": "https://a/"}]})", false, 0, 0},
      {R"({"banners": [{"image": "../a.png", "url": "https://a/"}]})", false, 0, 0},
      {R"({"banners": [{"image": "/etc/a.png", "url": "https://a/"}]})", false, 0, 0},
      {R"({"banners": [{"image": "a.png"}]})", false, 0, 0},
      {R"({"banners": [{"image": 3, "url": "https://a/"}]})", false, 0, 0},
      {R"({"rotationSeconds": 0, "banners": []})", false, 0, 0},
      {R"({"rotationSeconds": "5", "banners": []})", false, 0, 0},
      {R"({"banners": {}})", false, 0, 0},
      {R"([])", false, 0, 0},
      {R"({"banners": [)", false, 0, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    auto list = zrplugins::parseHouseBannerList(c.text, &error);
    ASSERT_EQ(list.has_value(), c.valid) << c.text << ": " << error;
    if (!list) {
      // Every refusal must also leave a message in the error string.
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(list->rotationSeconds, c.rotation) << c.text;
    EXPECT_EQ(list->banners.size(), c.banners) << c.text;
  }
}

// In each bundle the banner is placed invisibly at show. The failed load, answered when the queue
// drains, then removes it and sends a single adFailedToLoad tag.
TEST(HouseBanners, ABundleWithoutUsableBannersFailsEachLoad) {
  struct Case {
    const char* name;
    void (*prepare)(const zrtest::TempDir&);
  } cases[] = {
      {"no list", [](const zrtest::TempDir&) {}},
      {"malformed list", [](const zrtest::TempDir& b) { b.write("HouseBanners.json", "{"); }},
      {"empty list", [](const zrtest::TempDir& b) { b.write("HouseBanners.json", R"({"banners": []})"); }},
      {"missing picture",
       [](const zrtest::TempDir& b) {
         b.write("HouseBanners.json", R"({"banners": [{"image": "gone.png", "url": "https://a/"}]})");
       }},
  };
  for (const auto& c : cases) {
    zrtest::TagRecorder tags;
    // The case's prepare function fills the bundle before launch, so the provider reads whatever
    // list, or lack of one, it leaves behind.
    auto shell = zrtest::launchWithPlugin<ZRBannerAdSupport>({.infoKeys = kHouseProvider}, c.prepare);
    auto& plugin = zrtest::pluginOf<ZRBannerAdSupport>(*shell);
    call(*shell, "'ShowBanner', 0");
    EXPECT_TRUE(plugin.bannerView()) << c.name;  // placed, invisible, until the load is answered
    zrplatform::mainQueue().drain();
    EXPECT_FALSE(plugin.bannerView()) << c.name;
    EXPECT_EQ(plugin.adAnimationState(), ZRBannerAdSupport::NoBanner) << c.name;
    EXPECT_EQ(tags.take(), Lines{"adFailedToLoad p=iad"}) << c.name;
  }
}

TEST(HouseBanners, BannersTakeTurnsUntilTheBannerIsFreed) {
  zrtest::TagRecorder tags;
  zrtest::OpenerRecorder opener;
  auto shell = zrtest::launchWithPlugin<ZRBannerAdSupport>({.infoKeys = kHouseProvider}, twoBanners);
  auto& plugin = zrtest::pluginOf<ZRBannerAdSupport>(*shell);
  auto& provider = static_cast<zrplugins::ZRHouseBannerProvider&>(*plugin.adProvider());
  call(*shell, "'ShowBanner', 0");
  std::vector<std::string> shown;
  // The first drain shows a. Each later turn moves the clock by the list's 5 seconds before
  // draining, so the next banner is shown and the list wraps from b back to a.
  for (int turn = 0; turn < 3; ++turn) {
    if (turn) zrplatform::clock::advance(5.0);
    zrplatform::mainQueue().drain();
    shown.push_back(provider.currentURL());
  }
  EXPECT_EQ(shown, (Lines{"https://a.example/", "https://b.example/", "https://a.example/"}));
  EXPECT_EQ(tags.count("adShown p=iad"), 3);
  // The advance finishes the fade-in, so the tap below lands on a shown banner, which at this
  // point shows a.
  shell->controller().overlay().advance(1.0);
  ASSERT_TRUE(shell->controller().overlay().pressControl(""));
  EXPECT_EQ(opener.opened, Lines{"https://a.example/"});
  // The focus returning undoes the tap's pause, which the last check confirms with a count of 0.
  zrplatform::sharedApplication().resignActive();
  zrplatform::sharedApplication().becomeActive();
  call(*shell, "'HideBanner'");
  // The fade-out must end before the provider frees its view, which is why the overlay advances
  // after the hide.
  shell->controller().overlay().advance(1.0);
  EXPECT_FALSE(provider.bannerView());
  // Twenty seconds covers four turns of 5 seconds, yet no turn may run once the view is freed.
  zrplatform::clock::advance(20.0);
  zrplatform::mainQueue().drain();
  EXPECT_EQ(tags.count("adShown p=iad"), 3);  // no turn after the banner went
  EXPECT_EQ(shell->view().pauseCount(), 0);
}

}  // namespace

// The small plug-ins: addresses opened outside or in the in-app browser screen (allow-list, pauses, the page
// left blank once closed), vibration, and more games doing nothing without a delegate.
#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "TestSupport.h"
#include "ZRBuzzSupport.h"
#include "ZRMoreGamesSupport.h"
#include "ZROpenURLSupport.h"
#include "ZRURLOpener.h"
#include "ZRVibrator.h"

namespace {

using Lines = std::vector<std::string>;
using zrplugins::ZROpenURLSupport;

// Keeps every address handed to the desktop, in call order, and reports each as opened so the
// plug-in goes on as if it succeeded.
struct RecordingOpener : zrshell::URLOpener {
  bool openURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  Lines opened;
};

// The list of loads is owned by the test and only pointed to here, so it can still be read after
// the view has been moved into the plug-in's controller.
struct RecordingWebView : zrplugins::ZRWebView {
  explicit RecordingWebView(Lines* loads) : loads(loads) {}
  void loadRequest(const std::string& url) override { loads->push_back(url); }
  void setScalesPageToFit(bool scales) override { scalesToFit = scales; }
  Lines* loads;
  bool scalesToFit = false;
};

// Counts the vibrate calls so a test can check how many requests reached the desktop.
struct CountingVibrator : zrshell::Vibrator {
  void vibrate() override { ++count; }
  int count = 0;
};

// Puts recording fakes in the desktop's place for one test.
struct Fakes {
  // Each test declares its Fakes before its shell, so the shell is destroyed first and the fakes
  // are uninstalled last.
  Fakes() {
    zrshell::setURLOpener(&opener);
    zrshell::setVibrator(&vibrator);
  }
  ~Fakes() {
    zrshell::setURLOpener(nullptr);
    zrshell::setVibrator(nullptr);
  }
  RecordingOpener opener;
  CountingVibrator vibrator;
};

TEST(OpenURL, OpensAllowedAddressesOutsideOrBehindTheBrowserScreen) {
  // An empty `refusal` expects no log line containing "refused to"; a non-empty one must appear
  // exactly once.
  struct Case {
    const char* name;
    std::string arguments;  // after "openURL"
    Lines opened;           // handed to the desktop
    Lines loads;            // into the browser screen's page
    bool screen;            // the screen is up, the game paused by the system
    std::string refusal;    // the reason logged for a refused address
  } cases[] = {
      {"no text", "", {}, {}, false, ""},
      {"nil text, in-app", "nil, false", {}, {}, false, ""},
      {"external", "'https://example.org/a', true", {"https://example.org/a"}, {}, false, ""},
      {"external mail", "'mailto:a@example.org', true", {"mailto:a@example.org"}, {}, false, ""},
      {"in-app", "'https://example.org/a', false", {}, {"https://example.org/a"}, true, ""},
      {"in-app, flag missing", "'http://example.org/'", {}, {"http://example.org/"}, true, ""},
      {"no address, in-app", "'not a url', false", {}, {}, true, ""},
      {"file, external", "'file:///etc/passwd', true", {}, {}, false,
       "ZRURLOpener: refused to open an address: its scheme is not allowed (file)"},
      {"file, in-app", "'file:///etc/passwd', false", {}, {}, false,
       "ZROpenURLSupport: refused to show an address: its scheme is not allowed (file)"},
      {"script, in-app", "'javascript:alert(1)', false", {}, {}, false,
       "ZROpenURLSupport: refused to show an address: its scheme is not allowed (javascript)"},
      {"blank inside, in-app", "'https://example.org/a b', false", {}, {}, false,
       "ZROpenURLSupport: refused to show an address: it holds a blank or a control character"},
      {"blank inside, external", "'https://example.org/a b', true", {}, {}, false,
       "ZRURLOpener: refused to open an address: it holds a blank or a control character"},
  };
  // Every case gets fresh fakes, a fresh shell and a fresh page, so counts, events and loads start
  // empty.
  for (const auto& c : cases) {
    Fakes fakes;
    zrtest::PluginShell shell;
    shell.launch();
    auto plugin = shell.plugin<ZROpenURLSupport>();
    Lines loads;
    auto webView = std::make_unique<RecordingWebView>(&loads);
    // `page` keeps a raw pointer for the scaling check after ownership has moved to the
    // controller.
    RecordingWebView* page = webView.get();
    plugin->webPageViewController()->setWebView(std::move(webView));
    zrtest::LogCapture log;
    shell.call("'openURL'" + (c.arguments.empty() ? "" : ", " + c.arguments));
    EXPECT_EQ(log.count("refused to"), c.refusal.empty() ? 0u : 1u) << c.name;
    if (!c.refusal.empty()) EXPECT_TRUE(log.contains(c.refusal)) << c.name << "\n" << log.text();
    EXPECT_EQ(fakes.opener.opened, c.opened) << c.name;
    EXPECT_EQ(loads, c.loads) << c.name;
    // One pause, one systemInitiatedPause event and one overlay screen come together for each case
    // marked `screen`, and none of them for the others.
    EXPECT_EQ(shell.pauseCount(), c.screen ? 1 : 0) << c.name;
    EXPECT_EQ(shell.events(), c.screen ? Lines{"systemInitiatedPause"} : Lines{}) << c.name;
    EXPECT_EQ(shell.controller().overlay().screens().size(), c.screen ? 1u : 0u) << c.name;
    // The dismissal checks below apply only when a screen came up.
    if (!c.screen) continue;
    EXPECT_TRUE(page->scalesToFit) << c.name;
    // "Back to game": the game plays, the screen goes and the page is left blank for the next opening.
    EXPECT_TRUE(shell.controller().overlay().pressControl("Back to game")) << c.name;
    EXPECT_EQ(shell.events(), (Lines{"play screens 1"})) << c.name;
    EXPECT_TRUE(shell.controller().overlay().screens().empty()) << c.name;
    EXPECT_EQ(shell.pauseCount(), 0) << c.name;
    // Every screen case has at least one load by now, so back() is valid even for "no address,
    // in-app", whose earlier load list was empty.
    EXPECT_EQ(loads.back(), "about:blank") << c.name;
  }
}

TEST(OpenURL, ASecondAddressWhileTheScreenIsUpReplacesThePageWithoutPausingAgain) {
  Fakes fakes;
  zrtest::PluginShell shell;
  shell.launch();
  shell.call("'openURL', 'https://example.org/a', false");
  shell.call("'openURL', 'https://example.org/b', false");
  shell.call("'openURL', 'https://example.org/c', true");  // the external path meanwhile pauses nothing
  // The desktop's page loader hands each in-app address to the desktop too.
  EXPECT_EQ(fakes.opener.opened, (Lines{"https://example.org/a", "https://example.org/b", "https://example.org/c"}));
  // Only the first in-app address pauses; the second replaces the page while the screen is up, and
  // the external one pauses nothing.
  EXPECT_EQ(shell.pauseCount(), 1);
  auto plugin = shell.plugin<ZROpenURLSupport>();
  // The second dismissal finds no screen open, so it neither plays again nor drops the pause count
  // below zero.
  plugin->openURLBrowserWasDismissed();
  plugin->openURLBrowserWasDismissed();  // nothing open: nothing to play
  EXPECT_EQ(shell.events(), (Lines{"systemInitiatedPause", "play screens 1"}));
  EXPECT_EQ(shell.pauseCount(), 0);
  EXPECT_EQ(fakes.opener.opened.size(), 3u);  // "about:blank" stays inside
}

// With the allow-list set to "HTTPS" alone, http is refused, https goes out, and the in-app mailto
// address raises no screen and no pause.
TEST(OpenURL, TheAllowListSettingDecides) {
  Fakes fakes;
  zrtest::PluginShell shell("<key>ZRAllowedURLSchemes</key><array><string>HTTPS</string></array>");
  shell.launch();
  shell.call("'openURL', 'http://example.org/', true");
  shell.call("'openURL', 'https://example.org/', true");
  shell.call("'openURL', 'mailto:a@example.org', false");
  EXPECT_EQ(fakes.opener.opened, (Lines{"https://example.org/"}));
  EXPECT_EQ(shell.pauseCount(), 0);
}

// ShowMoreGames without a delegate leaves every recorder untouched, while moreGamesAdType still
// reports the MoregamesProvider setting.
TEST(SmallPlugins, BuzzVibratesOnceACallAndMoreGamesDoesNothingWithoutADelegate) {
  Fakes fakes;
  zrtest::PluginShell shell("<key>MoregamesProvider</key><string>house</string>");
  shell.launch();
  shell.call("'StartBuzz'");
  shell.call("'StartBuzz'");
  EXPECT_EQ(fakes.vibrator.count, 2);
  shell.call("'ShowMoreGames'");
  EXPECT_EQ(fakes.vibrator.count, 2);
  EXPECT_TRUE(fakes.opener.opened.empty());
  EXPECT_TRUE(shell.controller().overlay().screens().empty());
  EXPECT_EQ(shell.events(), Lines{});
  auto moreGames = shell.plugin<zrplugins::ZRMoreGamesSupport>();
  EXPECT_EQ(moreGames->moreGamesAdType(), "house");
  // With a delegate, the request reaches it with the controller.
  struct Delegate : zrplugins::ZRMoreGamesDelegate {
    explicit Delegate(std::vector<zrshell::ZRGameViewController*>* calls) : calls(calls) {}
    void showMoreGames(zrshell::ZRGameViewController* context) override { calls->push_back(context); }
    std::vector<zrshell::ZRGameViewController*>* calls;
  };
  std::vector<zrshell::ZRGameViewController*> calls;
  // The plug-in takes ownership of the delegate; `calls` stays in the test.
  moreGames->setDelegate(std::make_unique<Delegate>(&calls));
  shell.call("'ShowMoreGames'");
  // Exactly one request, carrying the shell's own controller.
  EXPECT_EQ(calls, (std::vector<zrshell::ZRGameViewController*>{&shell.controller()}));
}

}  // namespace

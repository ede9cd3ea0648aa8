// The full-screen advertisement manager: the weighted choice, where its timing comes from, the refreshed list
// kept only when it is one, and requests answered inside the scripts' call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PluginRecorders.h"
#include "TestHttpServer.h"
#include "ZRBundle.h"
#include "ZRFullScreenAdManager.h"
#include "ZRLog.h"
#include "ZRMainQueue.h"

namespace {

using zrplugins::AdProviderListResult;
using zrplugins::AdProviderTiming;
using zrplugins::ZRFullScreenAdManager;
using Lines = std::vector<std::string>;

// The choice adds each entry's percentToUse in order and takes the first entry whose running total
// reaches the draw. For the pair below, draws 1 to 30 pick "first" and draws 31 to 100 pick
// "second".
TEST(AdProviderList, TheWeightedChoiceWalksTheEntriesInOrder) {
  // The running totals here are 30 and 100, so the draws 30 and 31 sit on either side of the
  // boundary.
  const std::string pair = R"({"providers": [{"provider": "first", "percentToUse": 30, "showAtStart": true},
                                             {"provider": "second", "percentToUse": 70, "showBetweenScenes": true,
                                              "secsBetweenViews": 45}]})";
  // The expected timing holds only what the chosen entry supplies over the starting value. A delay
  // the entry lacks, or gives as a real, leaves the 7 in place.
  struct Case {
    std::string list;
    int percent;
    AdProviderListResult result;
    std::string name;
    AdProviderTiming timing;  // starting from {false, false, 7}
  } cases[] = {
      {pair, 1, AdProviderListResult::Chosen, "first", {true, false, 7}},
      {pair, 30, AdProviderListResult::Chosen, "first", {true, false, 7}},
      {pair, 31, AdProviderListResult::Chosen, "second", {false, true, 45}},
      {pair, 100, AdProviderListResult::Chosen, "second", {false, true, 45}},
      {R"({"providers": [{"provider": "a", "percentToUse": 0}, {"provider": "b", "percentToUse": 100}]})", 1,
       AdProviderListResult::Chosen, "b", {false, false, 7}},
      // A negative weight raises the draw: 45 + 10 is beyond the 50 that follows.
      {R"({"providers": [{"percentToUse": -10}, {"provider": "b", "percentToUse": 50}]})", 45,
       AdProviderListResult::NoWinner, "", {false, false, 7}},
      {R"({"providers": [{"provider": "a"}, {"provider": "b", "percentToUse": 100}]})", 99,
       AdProviderListResult::Chosen, "b", {false, false, 7}},
      // A weight that is no integer counts as 0; only JSON true is true; a real delay is not taken.
      {R"({"providers": [{"provider": "a", "percentToUse": "50"}, {"percentToUse": 100, "showAtStart": 1,
          "showBetweenScenes": true, "secsBetweenViews": 2.5}]})", 10,
       AdProviderListResult::Chosen, "", {false, true, 7}},
      {R"({"providers": [{"provider": "a", "percentToUse": 50.0}]})", 10, AdProviderListResult::NoWinner, "",
       {false, false, 7}},
      {R"({"providers": [{"percentToUse": -9223372036854775807}, {"percentToUse": 100}]})", 100,
       AdProviderListResult::NoWinner, "", {false, false, 7}},
      {R"({"providers": []})", 1, AdProviderListResult::NoWinner, "", {false, false, 7}},
      {R"({"other": []})", 1, AdProviderListResult::NoProviders, "", {false, false, 7}},
      {R"([{"percentToUse": 100}])", 1, AdProviderListResult::Unreadable, "", {false, false, 7}},
      {"<html>", 1, AdProviderListResult::Unreadable, "", {false, false, 7}},
  };
  // Each case starts from a fresh name and timing, so nothing carries over from an earlier case.
  for (const auto& c : cases) {
    std::string name = "untouched";
    AdProviderTiming timing{false, false, 7};
    EXPECT_EQ(zrplugins::chooseAdProvider(c.list, c.percent, &name, &timing), c.result) << c.list << " " << c.percent;
    // The name is written only when the result is Chosen. A chosen entry without "provider" writes
    // an empty name, which is different from leaving the name untouched.
    EXPECT_EQ(name, c.result == AdProviderListResult::Chosen ? c.name : "untouched") << c.list << " " << c.percent;
    EXPECT_EQ(timing, c.timing) << c.list << " " << c.percent;
  }
}

// Each test gets Documents of its own and a fixed draw of 50.
class FullScreenAdManagerTest : public testing::Test {
 protected:
  // Pointing XDG_DATA_HOME at m_data puts documentsListPath() inside this test's own directory.
  // The fixed draw of 50 falls within any single entry weighted 100.
  void SetUp() override {
    setenv("XDG_DATA_HOME", m_data.str().c_str(), 1);
    ZRFullScreenAdManager::setPercentDraw([] { return 50; });
  }
  // The draw function is reset so that later tests do not inherit the fixed value.
  void TearDown() override {
    ZRFullScreenAdManager::setPercentDraw({});
    unsetenv("XDG_DATA_HOME");
  }

  // The lists are written before launch() so that the manager finds them when it loads. Only the
  // ad manager's factory is registered. An empty string means that no file is written.
  std::unique_ptr<zrtest::ShellHarness> launch(const std::string& infoKeys, const std::string& bundleList,
                                               const std::string& documentsList = "") {
    auto shell = std::make_unique<zrtest::ShellHarness>(zrtest::ShellOptions{.infoKeys = infoKeys});
    if (!bundleList.empty()) shell->bundle().write("adproviders.json", bundleList);
    if (!documentsList.empty()) writeDocumentsList(documentsList);
    shell->controller().setPluginFactories({zrshell::ZRPluginFactory::of<ZRFullScreenAdManager>()});
    shell->launch();
    return shell;
  }
  std::string documentsListPath() const {
    return zrplatform::documentsDirectory(zrplatform::mainBundleIdentifier()) + "/adproviders.json";
  }
  void writeDocumentsList(const std::string& bytes) const {
    // A fresh data directory has no Documents folder yet, so the folder is created before the file
    // is opened.
    std::filesystem::create_directories(std::filesystem::path(documentsListPath()).parent_path());
    std::ofstream(documentsListPath()) << bytes;
  }

  // This directory serves as XDG_DATA_HOME for the whole life of the fixture.
  zrtest::TempDir m_data;
};

// A missing file, an unreadable list or a list without "providers" falls back to the
// InterstitialProvider setting. An empty providers list yields no winner, and it does not fall
// back.
TEST_F(FullScreenAdManagerTest, TheSettingsStandInOnlyForAListThatCannotBeUsed) {
  const std::string fallback = "<key>InterstitialProvider</key><string>house</string>";
  struct Case {
    const char* name;
    std::string list;  // "-": no file
    bool withFallback;
    bool showAtStart, showBetweenScenes;
    std::string provider;
  } cases[] = {
      {"no file", "-", true, false, true, "house"},
      {"no file", "-", false, false, false, ""},
      {"malformed", "{", true, false, true, "house"},
      {"malformed", "{", false, false, false, ""},
      {"no providers", "{}", true, false, true, "house"},
      {"no providers", "{}", false, false, false, ""},
      {"empty providers", R"({"providers": []})", true, false, false, ""},
      {"empty providers", R"({"providers": []})", false, false, false, ""},
      {"a winner", R"({"providers": [{"provider": "p", "percentToUse": 100, "showAtStart": true}]})", true, true,
       false, "p"},
  };
  for (const auto& c : cases) {
    const std::string keys = fallback + "<key>InterstitialAdDelaySecs</key><real>12.5</real>";
    // The "-" case passes an empty bundle list, so launch() writes no file.
    auto shell = launch(c.withFallback ? keys : "", c.list == "-" ? "" : c.list);
    auto& manager = zrtest::pluginOf<ZRFullScreenAdManager>(*shell);
    const std::string name = std::string(c.name) + (c.withFallback ? ", with the setting" : "");
    EXPECT_EQ(manager.showAtStart(), c.showAtStart) << name;
    EXPECT_EQ(manager.showBetweenScenes(), c.showBetweenScenes) << name;
    EXPECT_EQ(manager.providerName(), c.provider) << name;
    // The delay comes from the setting whenever the setting is present, even in the winner case,
    // because that entry gives no delay of its own. Without the setting the delay is 0.
    EXPECT_EQ(manager.secsBetweenViews(), c.withFallback ? 12.5 : 0.0) << name;
  }
}

// The bundle asks for showAtStart and the Documents copy asks for showBetweenScenes. Seeing only
// the second proves that the Documents copy was read.
TEST_F(FullScreenAdManagerTest, TheDocumentsCopyComesBeforeTheBundles) {
  auto shell = launch("", R"({"providers": [{"percentToUse": 100, "showAtStart": true}]})",
                      R"({"providers": [{"percentToUse": 100, "showBetweenScenes": true}]})");
  auto& manager = zrtest::pluginOf<ZRFullScreenAdManager>(*shell);
  EXPECT_FALSE(manager.showAtStart());
  EXPECT_TRUE(manager.showBetweenScenes());
}

TEST_F(FullScreenAdManagerTest, EveryRequestIsAnsweredInsideTheCallWithoutAPause) {
  auto shell = launch("", R"({"providers": [{"percentToUse": 100, "showAtStart": true, "showBetweenScenes": true}]})");
  // This call takes the launch's lines out of the log. Each iteration then expects exactly the
  // lines from its own call.
  shell->log();
  for (const char* arguments : {"true, true", "true, false", "false, true", "false, false", ""}) {
    // Each iteration builds a call such as callExternalFunction('InterstitialAdDisplay', true,
    // true) rec('returned'). The empty case drops the comma. Because rec('returned') runs after
    // the call returns, the event must appear before it.
    shell->run(std::string("callbacks.callExternalFunction('InterstitialAdDisplay'") + (*arguments ? ", " : "") +
               arguments + ") rec('returned')");
    // Including play and behaviorInitiatedPause in the filter makes any pause or resume show up as
    // an extra line.
    EXPECT_EQ(shell->log({"raiseExternalEvent", "returned", "play", "behaviorInitiatedPause"}),
              (Lines{"raiseExternalEvent interstitialAdDismiss 0", "returned"}))
        << arguments;
    EXPECT_EQ(shell->view().pauseCount(), 0) << arguments;
  }
}

TEST_F(FullScreenAdManagerTest, AFetchedListIsKeptOnlyWhenItIsAListAnsweredWith2xx) {
  const std::string kept = R"({"providers": [{"percentToUse": 100, "showAtStart": true}]})";
  const std::string fresh = R"({"providers": [{"percentToUse": 100, "showBetweenScenes": true}]})";
  struct Case {
    const char* name;
    zrtest::LoopbackHttpServer::Reply reply;
    bool replaced;
  } cases[] = {
      {"200 with a list", {200, fresh}, true},
      {"200 with a page", {200, "<html>portal</html>"}, false},
      {"200 with an object of another kind", {200, R"({"providers": 3})"}, false},
      {"200 empty", {200, ""}, false},
      {"302 with no address to follow", {302, fresh}, false},
      {"404", {404, fresh}, false},
      {"500", {500, fresh}, false},
  };
  for (const auto& c : cases) {
    // The server gives every request the case's fixed reply. The 302 reply carries no address, so
    // it cannot be followed.
    zrtest::LoopbackHttpServer server([&](const auto&) { return c.reply; });
    std::vector<std::string> lines;
    // The sink appends each logged line to lines through the context pointer.
    ZRSetLogSink([](const char* line, unsigned long length, void* context) {
      static_cast<std::vector<std::string>*>(context)->emplace_back(line, length);
    }, &lines);
    auto shell = launch("<key>InterstitialAdProvidersFileURL</key><string>" + server.url("/list.json") + "</string>",
                        "", kept);
    // The main queue is drained until the "Advertisement providers:" line shows that the fetch was
    // handled, or until 10 seconds have passed.
    const bool answered = zrplatform::mainQueue().drainUntil([&] {
      return std::any_of(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.find("Advertisement providers:") == 0; });
    }, 10.0);
    // The sink is cleared before the ASSERT can return, so no logging reaches lines after it goes
    // out of scope.
    ZRSetLogSink(nullptr, nullptr);
    ASSERT_TRUE(answered) << c.name;
    EXPECT_EQ(server.requests().size(), 1u) << c.name;
    // The file must hold either the fetched bytes exactly or the earlier copy untouched.
    EXPECT_EQ(zrtest::readFile(documentsListPath()), c.replaced ? fresh : kept) << c.name;
    // The next launch reads what was kept.
    shell.reset();
    // No list is passed, so this launch sees only the kept file. showBetweenScenes marks the
    // fetched list and showAtStart marks the earlier one.
    auto next = launch("", "");
    EXPECT_EQ(zrtest::pluginOf<ZRFullScreenAdManager>(*next).showBetweenScenes(), c.replaced) << c.name;
    EXPECT_EQ(zrtest::pluginOf<ZRFullScreenAdManager>(*next).showAtStart(), !c.replaced) << c.name;
  }
}

}  // namespace

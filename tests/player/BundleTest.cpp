/*
 * Tests inspectBundle on folders built in a temporary directory: what it finds in a bundle, and
 * the error it gives for each missing or refused part.
 */
#include <gtest/gtest.h>

#include "Bundle.h"
#include "TestSupport.h"

using zrtest::TempDir;

namespace {

// Wraps the given keys and values in the dictionary of an XML property list.
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

}  // namespace

TEST(Bundle, FindsEngineProjectAndIdentifier) {
  TempDir dir;
  dir.write("Info.plist", plist("<key>CFBundleIdentifier</key><string>org.example.game</string>"));
  dir.write("zr/engine/engine.lua", "");
  dir.write("engine.lua", "");
  dir.write("a.gameproj", "");
  dir.write("b.gameproj", "");
  std::string error;
  // The trailing slash is dropped from the returned path, and of the two engine.lua files the one
  // under zr/engine is chosen.
  auto layout = zrplayer::inspectBundle(dir.str() + "/", &error);
  ASSERT_TRUE(layout) << error;
  EXPECT_EQ(layout->path, dir.str());
  EXPECT_EQ(layout->identifier, "org.example.game");
  EXPECT_EQ(layout->engineScript, dir.str() + "/zr/engine/engine.lua");
  EXPECT_EQ(layout->projectPath, dir.str() + "/b.gameproj");  // the last by name
}

TEST(Bundle, NamesWhatIsMissing) {
  struct Case {
    std::map<std::string, std::string> files;
    std::string errorStart;
    // Empty by default, which find always locates, so only some cases check a part in the middle
    // of the error.
    std::string errorHolds = "";
  } cases[] = {
      {{}, "the bundle has no readable Info.plist"},
      {{{"Info.plist", "not a plist"}}, "the bundle has no readable Info.plist"},
      {{{"Info.plist", plist("<key>k</key>" + repeated("<array>", 1000) + repeated("</array>", 1000))}},
       "the bundle has no readable Info.plist",
       "is refused: its arrays and dictionaries nest deeper than 128 levels"},
      {{{"Info.plist", plist("")}, {"a.gameproj", ""}}, "the bundle has no engine script"},
      {{{"Info.plist", plist("<key>CFBundleIdentifier</key><string>../escape</string>")}, {"engine.lua", ""}},
       "the bundle's CFBundleIdentifier \"../escape\" cannot name a folder"},
  };
  // Each case gets a fresh folder; the error must start with errorStart, and the 1,000-deep
  // nesting is refused at the 128-level limit.
  for (const auto& c : cases) {
    TempDir dir;
    for (const auto& [name, text] : c.files) dir.write(name, text);
    std::string error;
    EXPECT_FALSE(zrplayer::inspectBundle(dir.str(), &error));
    EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << error;
    EXPECT_NE(error.find(c.errorHolds), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(zrplayer::inspectBundle("/nonexistent/bundle", &error));
  // Fails with this exact message, naming the path.
  EXPECT_EQ(error, "the bundle /nonexistent/bundle is not a folder");
}

// A bundle without a game project still starts (the launch says so); it has no project path.
TEST(Bundle, ABundleWithoutAGameProjectIsPlayable) {
  TempDir dir;
  dir.write("Info.plist", plist(""));
  dir.write("engine.lua", "");
  std::string error;
  auto layout = zrplayer::inspectBundle(dir.str(), &error);
  ASSERT_TRUE(layout) << error;
  // The layout is still returned, with projectPath empty.
  EXPECT_EQ(layout->projectPath, "");
}

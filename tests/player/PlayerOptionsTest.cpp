/*
 * Tests parseOptions, which reads the player's command line into PlayerOptions or fails with a
 * single message saying what is wrong. The helper builds argv from a list of words with the
 * program name first, as main receives it. The tests cover every option and its default, refusals
 * of missing, malformed and out-of-range values, and the inclusive bounds of the numeric options.
 */
#include <gtest/gtest.h>

#include "PlayerOptions.h"

using zrplayer::parseOptions;

namespace {

// words is taken by value, so the pointers from data() stay valid until parseOptions returns.
std::optional<zrplayer::PlayerOptions> parse(std::vector<std::string> words, std::string* error) {
  words.insert(words.begin(), "zrplayer");
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  return parseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

}  // namespace

TEST(PlayerOptions, ReadsEveryOption) {
  std::string error;
  auto options = parse({"--headless", "--frames", "120", "--fps", "30", "--events", "e.txt", "games/demo"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->frames, 120);
  EXPECT_EQ(options->fps, 30.0);
  EXPECT_EQ(options->eventsFile, "e.txt");
  EXPECT_EQ(options->bundle, "games/demo");

  // Without --frames the count stays unset and fps falls back to 60; without --screenshot the file
  // name is empty and no frame is set.
  options = parse({"b"}, &error);
  ASSERT_TRUE(options);
  EXPECT_FALSE(options->frames.has_value());
  EXPECT_EQ(options->fps, 60.0);
  EXPECT_TRUE(options->screenshotFile.empty());
  EXPECT_FALSE(options->screenshotFrame.has_value());

  // --screenshot-frame may equal --frames: frame 10 of 10 is accepted.
  options = parse({"--frames", "10", "--screenshot", "shot.png", "--screenshot-frame", "10", "b"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->screenshotFile, "shot.png");
  EXPECT_EQ(options->screenshotFrame, 10);
}

// Numbers must be whole words of the right kind: 1.5 and 1e300 fail as frame counts, and an empty
// screenshot name is refused even though a value is present.
TEST(PlayerOptions, RejectsBadInputWithAReason) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{}, "no bundle given"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten", "b"}, "--frames takes a whole number of frames, not \"ten\""},
      {{"--frames", "-1", "b"}, "--frames takes a whole number of frames, not \"-1\""},
      {{"--frames", "1.5", "b"}, "--frames takes a whole number of frames, not \"1.5\""},
      {{"--fps", "0", "b"}, "--fps takes a number of frames per second from 1 to 1000, not \"0\""},
      {{"--window-size", "b"}, "unknown option --window-size"},
      {{"a", "b"}, "more than one bundle given: a and b"},
      {{"--frames", "1e300", "b"}, "--frames takes a whole number of frames, not \"1e300\""},
      {{"--screenshot"}, "--screenshot needs a value"},
      {{"--screenshot", "", "b"}, "--screenshot takes a file name"},
      {{"--screenshot", "f.png", "--screenshot-frame", "0", "b"},
       "--screenshot-frame takes a frame number from 1, not \"0\""},
      {{"--screenshot", "f.png", "--screenshot-frame", "-3", "b"},
       "--screenshot-frame takes a frame number from 1, not \"-3\""},
      {{"--screenshot", "f.png", "--screenshot-frame", "2.5", "b"},
       "--screenshot-frame takes a frame number from 1, not \"2.5\""},
      {{"--screenshot", "f.png", "--screenshot-frame", "last", "b"},
       "--screenshot-frame takes a frame number from 1, not \"last\""},
      {{"--screenshot-frame", "3", "b"}, "--screenshot-frame needs --screenshot FILE"},
      {{"--frames", "10", "--screenshot", "f.png", "--screenshot-frame", "11", "b"},
       "--screenshot-frame 11 is past the last frame (10)"},
  };
  // Each case starts with an empty error, and the message must match whole.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(c.words, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(PlayerOptions, NumbersAreFiniteAndInRange) {
  // fps is finite and from 1 to 1000; nan, the infinities and the overflowing 1e309 get the same
  // message as values just outside the range.
  for (const char* fps : {"nan", "inf", "-inf", "1e309", "0.5", "1000.5", "-60"}) {
    std::string error;
    EXPECT_FALSE(parse({"--fps", fps, "b"}, &error)) << fps;
    EXPECT_EQ(error, "--fps takes a number of frames per second from 1 to 1000, not \"" + std::string(fps) + "\"");
  }
  // Frame counts and screenshot frames stop at 1000000000, and nan, inf and 1e10 are refused for
  // both.
  for (const char* count : {"nan", "-nan", "inf", "1e10", "1000000001"}) {
    std::string error;
    EXPECT_FALSE(parse({"--frames", count, "b"}, &error)) << count;
    EXPECT_FALSE(parse({"--screenshot", "f.png", "--screenshot-frame", count, "b"}, &error)) << count;
  }
  std::string error;
  // A count written as 1e9 is accepted as the whole number 1000000000, the largest allowed.
  auto options = parse({"--fps", "1", "--frames", "1e9", "--screenshot", "f.png", "--screenshot-frame", "1e9", "b"},
                       &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->fps, 1.0);
  EXPECT_EQ(options->frames, 1000000000);
  // The upper fps bound of 1000 is itself accepted.
  EXPECT_EQ(parse({"--fps", "1000", "b"}, &error)->fps, 1000.0);
}

// --device picks the device the game is tried on; a phone of 320x480 points at scale 2 without it.
#include <gtest/gtest.h>

#include "PlayerOptions.h"

namespace {

// Prepends the program name the parser expects as argv[0]; words is taken by value, so the
// pointers into its strings stay valid until parseOptions returns.
std::optional<zrplayer::PlayerOptions> parse(std::vector<std::string> words, std::string* error) {
  words.insert(words.begin(), "zrplayer");
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  return zrplayer::parseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

// Pixel size is points times scale: with no --device, 320x480 at scale 2 gives 640x960, and
// 1024x768@2 gives 2048x1536.
TEST(DeviceOption, DefaultsToAPhoneAndTakesWhatIsGiven) {
  std::string error;
  auto options = parse({"b"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->device.pixelWidth(), 640);
  EXPECT_EQ(options->device.pixelHeight(), 960);
  EXPECT_EQ(options->device.idiom, zrplatform::DeviceIdiom::Phone);

  options = parse({"--device", "1024x768@2:pad", "b"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->device.idiom, zrplatform::DeviceIdiom::Pad);
  EXPECT_EQ(options->device.pixelWidth(), 2048);  // held in landscape
  EXPECT_EQ(options->device.pixelHeight(), 1536);

  EXPECT_FALSE(parse({"--device", "320x480@2:watch", "b"}, &error));
  // rfind at position 0 checks only that the error begins with this text, so whatever the parser
  // adds after it is allowed.
  EXPECT_EQ(error.rfind("--device: unknown device kind \"watch\"", 0), 0u) << error;
  EXPECT_FALSE(parse({"--device"}, &error));
  EXPECT_EQ(error, "--device needs a value");
}

}  // namespace

// Linear-PCM CAF sounds: the shapes OpenAL takes, the ones it cannot, and the sign of 8-bit samples.
#include <sndfile.h>

#include "SoundTest.h"

namespace {

using zrtest::SoundTest;

struct CAFCase {
  const char* name;
  int format;    // encoding and endianness
  int channels;
  int bits;      // of the buffer; 0 when the load fails
  int alChannels;
};

void PrintTo(const CAFCase& c, std::ostream* out) { *out << c.name; }

class CAFShapes : public SoundTest, public ::testing::WithParamInterface<CAFCase> {};

TEST_P(CAFShapes, LoadOrFailWithAReason) {
  const auto& c = GetParam();
  std::string file = path("sound.caf");
  const int frames = 1000;
  zrtest::writeSoundFile(file, SF_FORMAT_CAF | c.format, c.channels, 11025,
                         zrtest::toInt16(zrtest::sine(frames, c.channels, 11025, 300.0, 0.5)));
  zrtest::LogCapture log;
  SGSound sound;
  bool loaded = sound.loadFromFile(file.c_str());
  if (c.bits == 0) {
    EXPECT_FALSE(loaded);
    EXPECT_EQ(sound.bufferCount(), 0);
    EXPECT_EQ(log.count("SGSound : "), 1u) << log.text();
    return;
  }
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(log.lines().empty()) << log.text();
  auto facts = zrtest::bufferFacts(sound.buffers()[0]);
  EXPECT_EQ(facts.bits, c.bits);
  EXPECT_EQ(facts.channels, c.alChannels);
  EXPECT_EQ(facts.frequency, 11025);
  EXPECT_EQ(facts.size, frames * c.alChannels * c.bits / 8);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CAFShapes,
    ::testing::Values(CAFCase{"Little16Mono", SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 1, 16, 1},
                      CAFCase{"Little16Stereo", SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2, 16, 2},
                      CAFCase{"Big16Fails", SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1, 0, 0},
                      CAFCase{"Big8Loads", SF_FORMAT_PCM_S8 | SF_ENDIAN_BIG, 1, 8, 1},
                      CAFCase{"Stereo8", SF_FORMAT_PCM_S8, 2, 8, 2},
                      CAFCase{"TwentyFourBitFails", SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE, 1, 0, 0},
                      CAFCase{"ThirtyTwoBitFails", SF_FORMAT_PCM_32 | SF_ENDIAN_LITTLE, 1, 0, 0},
                      CAFCase{"FloatFails", SF_FORMAT_FLOAT | SF_ENDIAN_LITTLE, 1, 0, 0},
                      CAFCase{"ThreeChannelsFail", SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 3, 0, 0},
                      // Not linear PCM: converted to 16-bit mono.
                      CAFCase{"MuLawIsConverted", SF_FORMAT_ULAW, 2, 16, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// CAF's 8-bit samples are signed and OpenAL's unsigned: a positive level must still play positive.
TEST(CAFPlayback, SignedEightBitKeepsItsSign) {
  zrtest::LoopbackAL loopback(8000);
  ASSERT_TRUE(loopback.ok());
  zrtest::TempDir dir;
  std::string file = (dir.path() / "level.caf").string();
  zrtest::writeSoundFile(file, SF_FORMAT_CAF | SF_FORMAT_PCM_S8, 1, 8000, std::vector<int16_t>(800, 16384));
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  auto rendered = loopback.play(sound.buffers()[0], 400);
  EXPECT_NEAR(zrtest::mean(rendered, 100, 400), 0.5, 0.05);
}

}  // namespace

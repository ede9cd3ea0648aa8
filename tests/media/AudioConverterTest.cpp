// Other audio files, converted to 16-bit mono: sample counts, the stereo mixdown, and what is refused.
#include <sndfile.h>

#include "SoundTest.h"

namespace {

using zrtest::SoundTest;

TEST_F(SoundTest, MonoWaveKeepsEverySample) {
  std::string file = path("click.wav");
  zrtest::writeSoundFile(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 16000,
                         zrtest::toInt16(zrtest::sine(1601, 1, 16000, 500.0, 0.3)));
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  auto facts = zrtest::bufferFacts(sound.buffers()[0]);
  EXPECT_EQ(facts.size, 1601 * 2);
  EXPECT_EQ(facts.bits, 16);
  EXPECT_EQ(facts.channels, 1);
  EXPECT_EQ(facts.frequency, 16000);
}

TEST_F(SoundTest, SixChannelWaveFails) {
  std::string file = path("surround.wav");
  zrtest::writeSoundFile(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 16000, std::vector<int16_t>(6 * 500, 100));
  SGSound sound;
  EXPECT_FALSE(sound.loadFromFile(file.c_str()));
  EXPECT_EQ(sound.bufferCount(), 0);
}

// A chained Ogg stream read by the converter (its name does not end in ".ogg"): the second link changes the
// channels and doubles the rate, and is converted to the first link's rate like the rest.
TEST_F(SoundTest, FramesThatChangeFormatMidStreamAreConverted) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::string first = path("first.ogg"), second = path("second.ogg");
    zrtest::writeOggVorbis(first, channels, 8000, zrtest::sine(1000, channels, 8000, 440, 0.5));
    zrtest::writeOggVorbis(second, 3 - channels, 16000, zrtest::sine(2000, 3 - channels, 16000, 440, 0.5), 2);
    std::string file = dir.write("chained.oga", zrtest::readFile(first) + zrtest::readFile(second));
    SGSound sound;
    ASSERT_TRUE(sound.loadFromFile(file.c_str()));
    auto facts = zrtest::bufferFacts(sound.buffers()[0]);
    EXPECT_EQ(facts.channels, 1);
    EXPECT_EQ(facts.frequency, 8000);
    // 1000 frames of each link at 8000 Hz; the first link may end in up to a block of the encoder's padding.
    EXPECT_NEAR(facts.size / 2, 1000 + 1000, 300);
  }
}

struct MixCase {
  const char* name;
  int16_t left;
  int16_t right;
  double level;  // of the mono result, in -1..1
};

void PrintTo(const MixCase& c, std::ostream* out) { *out << c.name; }

class StereoMixdown : public ::testing::TestWithParam<MixCase> {};

TEST_P(StereoMixdown, IsTheMeanOfBothChannels) {
  zrtest::LoopbackAL loopback(8000);
  ASSERT_TRUE(loopback.ok());
  zrtest::TempDir dir;
  std::string file = (dir.path() / "pair.wav").string();
  std::vector<int16_t> samples;
  for (int i = 0; i < 800; ++i) samples.insert(samples.end(), {GetParam().left, GetParam().right});
  zrtest::writeSoundFile(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, samples);
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  EXPECT_EQ(zrtest::bufferFacts(sound.buffers()[0]).channels, 1);
  EXPECT_NEAR(zrtest::mean(loopback.play(sound.buffers()[0], 400), 100, 400), GetParam().level, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Levels, StereoMixdown,
                         ::testing::Values(MixCase{"Opposite", 16384, -16384, 0.0},
                                           MixCase{"Equal", 16384, 16384, 0.5},
                                           MixCase{"OneSide", 16384, 0, 0.25}),
                         [](const auto& info) { return std::string(info.param.name); });

// Floating-point samples past full scale are clipped to it, not wrapped round to the other sign.
TEST(AudioConverter, FloatingPointPeaksPastFullScaleClip) {
  zrtest::LoopbackAL loopback(8000);
  ASSERT_TRUE(loopback.ok());
  zrtest::TempDir dir;
  std::string file = (dir.path() / "loud.wav").string();
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr);
  std::vector<float> samples(800, 1.5f);
  sf_command(out, SFC_SET_CLIPPING, nullptr, SF_FALSE);
  ASSERT_EQ(sf_writef_float(out, samples.data(), 800), 800);
  sf_close(out);
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  EXPECT_GT(zrtest::mean(loopback.play(sound.buffers()[0], 400), 100, 400), 0.95);
}

struct EncodedCase {
  const char* name;
  const char* fileName;
  const char* codec;
  int channels;
};

void PrintTo(const EncodedCase& c, std::ostream* out) { *out << c.name; }

class EncodedFiles : public SoundTest, public ::testing::WithParamInterface<EncodedCase> {};

// Compressed files decode to about their length in 16-bit mono; exact counts differ by the codec's framing.
TEST_P(EncodedFiles, BecomeSixteenBitMono) {
  const auto& c = GetParam();
  std::string file = path(c.fileName);
  const int frames = 22050;
  zrtest::writeWithFFmpeg(file, c.codec, c.channels, 22050,
                          zrtest::toInt16(zrtest::sine(frames, c.channels, 22050, 440.0, 0.5)));
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  auto facts = zrtest::bufferFacts(sound.buffers()[0]);
  EXPECT_EQ(facts.bits, 16);
  EXPECT_EQ(facts.channels, 1);
  EXPECT_EQ(facts.frequency, 22050);
  EXPECT_GE(facts.size, frames * 2);
  EXPECT_LE(facts.size, (frames + 2048) * 2);
}

INSTANTIATE_TEST_SUITE_P(Codecs, EncodedFiles,
                         ::testing::Values(EncodedCase{"Ima4Caf", "ima.caf", "adpcm_ima_qt", 2},
                                           EncodedCase{"AacM4a", "music.m4a", "aac", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

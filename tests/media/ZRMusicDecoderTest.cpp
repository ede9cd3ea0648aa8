// Music files of every format the player takes decode to the tone that was encoded, whole, and loop from the start.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MediaTestSupport.h"
#include "TestSupport.h"
#include "ZRMusicDecoder.h"
#include "ZRMusicTestFiles.h"

namespace {

// Every sample of a file, read in pieces as the streaming source reads it.
std::vector<int16_t> decodeAll(ZRMusicDecoder& decoder) {
  std::vector<int16_t> all;
  // Room for 1000 frames of two samples each, since read() takes a count of frames and writes
  // channels() samples per frame; six-channel input still comes out as two channels, as the
  // mixdown test below checks.
  int16_t piece[1000 * 2];
  while (size_t frames = decoder.read(piece, 1000)) all.insert(all.end(), piece, piece + frames * decoder.channels());
  return all;
}

// Upward zero crossings per second of the first channel: the tone's frequency.
double frequencyOf(const std::vector<int16_t>& pcm, int channels, int rate) {
  size_t frames = pcm.size() / channels;
  int crossings = 0;
  // Only the first channel is read, by stepping `channels` samples per frame, and a crossing
  // counts when a negative sample is followed by one at or above zero. For 0.6 s of 440 Hz at
  // 44100, that is about 264 crossings over 26460 frames, and 264 × 44100 / 26460 = 440.
  for (size_t i = 1; i < frames; ++i) crossings += pcm[(i - 1) * channels] < 0 && pcm[i * channels] >= 0;
  return crossings * static_cast<double>(rate) / frames;
}

struct FormatCase {
  const char* file;
  int channels;
  int rate;
};

class MusicDecoderFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(MusicDecoderFormats, DecodesTheWholeToneAndLoopsFromTheStart) {
  const FormatCase& c = GetParam();
  zrtest::TempDir dir;
  std::string path = (dir.path() / c.file).string();
  // Each case encodes the same 0.6 s, 440 Hz tone at its own rate and channel count.
  zrtest::ToneSpec spec{.seconds = 0.6, .frequency = 440, .sampleRate = c.rate, .channels = c.channels};
  ASSERT_TRUE(zrtest::writeTone(path, spec)) << c.file;

  std::string error;
  auto decoder = ZRMusicDecoder::open(path, &error);
  ASSERT_NE(decoder, nullptr) << error;
  std::vector<int16_t> first = decodeAll(*decoder);
  EXPECT_TRUE(decoder->error().empty()) << decoder->error();
  ASSERT_EQ(decoder->channels(), c.channels);
  ASSERT_EQ(decoder->sampleRate(), c.rate);
  // The length comes from the sample count divided by channels and rate, and may be off by up to
  // 0.06 s, a tenth of the tone.
  double seconds = static_cast<double>(first.size()) / c.channels / c.rate;
  EXPECT_NEAR(seconds, 0.6, 0.06) << c.file;
  EXPECT_NEAR(frequencyOf(first, c.channels, c.rate), 440, 15) << c.file;

  // A rewind followed by a second full read must give the same number of samples, which is how a
  // loop restarts the track.
  ASSERT_TRUE(decoder->rewind());
  std::vector<int16_t> again = decodeAll(*decoder);
  EXPECT_EQ(again.size(), first.size()) << c.file;
}

// tone.ogg appears twice, so the name generator adds the channels and the rate to keep names
// unique, as in "tone_ogg_1ch_22050".
INSTANTIATE_TEST_SUITE_P(Formats, MusicDecoderFormats,
                         testing::Values(FormatCase{"tone.wav", 1, 44100}, FormatCase{"tone.ogg", 2, 44100},
                                         FormatCase{"tone.mp3", 2, 44100}, FormatCase{"tone.m4a", 2, 44100},
                                         FormatCase{"tone.aac", 1, 22050}, FormatCase{"tone.ogg", 1, 22050}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           // Googletest accepts only letters, digits and underscores in parameter
                           // names, so the dot becomes an underscore.
                           name[name.find('.')] = '_';
                           return name + "_" + std::to_string(info.param.channels) + "ch_" +
                                  std::to_string(info.param.rate);
                         });

TEST(MusicDecoder, ManyChannelsAreMixedDownToStereo) {
  zrtest::TempDir dir;
  std::string path = (dir.path() / "six.wav").string();
  // Six channels, with every other field of the tone left at its default.
  ASSERT_TRUE(zrtest::writeTone(path, {.seconds = 0.2, .channels = 6}));
  auto decoder = ZRMusicDecoder::open(path, nullptr);
  ASSERT_NE(decoder, nullptr);
  int16_t pcm[64 * 2];
  // The buffer holds exactly 64 two-channel frames, so this read only fits because the decoder
  // hands out stereo.
  EXPECT_EQ(decoder->read(pcm, 64), 64u);
  EXPECT_EQ(decoder->channels(), 2);
}

// A chained Ogg stream whose second link is stereo at twice the rate plays on in the first link's layout and rate.
TEST(MusicDecoder, AStreamThatChangesFormatPlaysOnInItsFirstFormat) {
  zrtest::TempDir dir;
  std::string first = (dir.path() / "first.ogg").string(), second = (dir.path() / "second.ogg").string();
  zrtest::writeOggVorbis(first, 1, 22050, zrtest::sine(2205, 1, 22050, 441.0, 0.5));
  zrtest::writeOggVorbis(second, 2, 44100, zrtest::sine(4410, 2, 44100, 441.0, 0.5), 2);
  // Joining the bytes of two Ogg files makes one chained stream, with the first file as its first
  // link.
  std::string path = dir.write("chained.ogg", zrtest::readFile(first) + zrtest::readFile(second));
  auto decoder = ZRMusicDecoder::open(path, nullptr);
  ASSERT_NE(decoder, nullptr);
  std::vector<int16_t> pcm = decodeAll(*decoder);
  EXPECT_EQ(decoder->channels(), 1);
  EXPECT_EQ(decoder->sampleRate(), 22050);
  // The first link gives 2205 mono samples, and the second link's 0.1 s is converted to the first
  // link's mono layout at 22050, which adds about 2205 more; a tolerance of 64 is allowed.
  EXPECT_NEAR(static_cast<double>(pcm.size()), 2205 + 2205, 64);
  EXPECT_NEAR(frequencyOf(pcm, 1, 22050), 441.0, 10.0);
}

// A chain whose links share one layout plays every link, from the start again after a rewind.
TEST(MusicDecoder, AChainedStreamOfOneFormatPlaysEveryLink) {
  zrtest::TempDir dir;
  std::string first = (dir.path() / "first.ogg").string(), second = (dir.path() / "second.ogg").string();
  zrtest::writeOggVorbis(first, 2, 22050, zrtest::sine(2205, 2, 22050, 441.0, 0.5));
  zrtest::writeOggVorbis(second, 2, 22050, zrtest::sine(3307, 2, 22050, 441.0, 0.5), 2);
  std::string path = dir.write("chained.ogg", zrtest::readFile(first) + zrtest::readFile(second));
  auto decoder = ZRMusicDecoder::open(path, nullptr);
  ASSERT_NE(decoder, nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int16_t> pcm = decodeAll(*decoder);
    EXPECT_EQ(decoder->channels(), 2);
    // With one shared layout, the counts add exactly: (2205 + 3307) frames × 2 channels = 11024
    // samples on each pass.
    EXPECT_EQ(pcm.size(), (2205u + 3307u) * 2) << "pass " << pass;
    EXPECT_NEAR(frequencyOf(pcm, 2, 22050), 441.0, 10.0);
    // The rewind at the end of the first pass is what makes the second pass start again at the
    // first link.
    ASSERT_TRUE(decoder->rewind());
  }
}

TEST(MusicDecoder, FilesThatHoldNoAudioAreRefusedWithAReason) {
  zrtest::TempDir dir;
  const std::pair<const char*, std::string> cases[] = {
      {"missing.ogg", ""},
      {"noise.m4a", std::string(4096, '\x5a')},
      {"empty.mp3", ""},
      {"text.wav", "RIFF but not really a wave file"},
  };
  for (const auto& [name, contents] : cases) {
    std::string path = (dir.path() / name).string();
    // The missing case is never written, so its path does not exist.
    if (std::string(name) != "missing.ogg") dir.write(name, contents);
    std::string error;
    EXPECT_EQ(ZRMusicDecoder::open(path, &error), nullptr) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

TEST(MusicDecoder, AFileCutShortPlaysWhatItHolds) {
  zrtest::TempDir dir;
  std::string path = (dir.path() / "cut.ogg").string();
  ASSERT_TRUE(zrtest::writeTone(path, {.seconds = 4.0}));
  std::string bytes = zrtest::readFile(path);
  // Most of a sine tone's Ogg file is its headers: keep them and part of the audio pages.
  dir.write("cut.ogg", bytes.substr(0, bytes.size() * 3 / 4));
  std::string error;
  auto decoder = ZRMusicDecoder::open(path, &error);
  ASSERT_NE(decoder, nullptr) << error;
  std::vector<int16_t> pcm = decodeAll(*decoder);
  double seconds = static_cast<double>(pcm.size()) / decoder->sampleRate();
  // The cut file must still give some sound, and less than the full 4 s tone.
  EXPECT_GT(seconds, 0.5);
  EXPECT_LT(seconds, 3.5);
}

}  // namespace

// Ogg Vorbis sounds: the block chain, exact sizes, audible buffers, and streams that are damaged.
#include <cmath>
#include <random>
#include <cstring>

#include "SGSoundDecoding.h"
#include "SoundTest.h"

namespace {

using zrtest::SoundTest;

// Collects every link's length in order, including the final empty one, so a test compares the
// whole chain at once.
std::vector<int32_t> linkLengths(const databuffer* chain) {
  std::vector<int32_t> lengths;
  for (; chain; chain = chain->next) lengths.push_back(chain->length);
  return lengths;
}

// Hands out `total` bytes in pieces of at most 4,096, with `errors` failed reads before each piece.
SGPCMReader scriptedReader(size_t total, int errors) {
  // The lambda captures by value, so shared pointers let every copy of the reader share one count
  // of bytes left and one countdown of failures.
  auto left = std::make_shared<size_t>(total);
  auto failing = std::make_shared<int>(errors);
  return [=](char* buffer, int length) -> long {
    // Fails until the countdown reaches zero, then resets it, so every later read, including the
    // one that finds nothing left, first fails errors times.
    if (*failing > 0) {
      --*failing;
      return -3;  // OV_HOLE
    }
    *failing = errors;
    // Each piece is the smallest of bytes left, space offered and 4096, and 0 once nothing is left
    // marks the end; 10000 bytes give 4096, 4096, 1808, then 0.
    size_t piece = std::min<size_t>({*left, static_cast<size_t>(length), 4096});
    // Only the counts matter to the tests, not the contents.
    memset(buffer, 0x11, piece);
    *left -= piece;
    return static_cast<long>(piece);
  };
}

// bytes is what the reader hands out; links is the expected length of every link, the final empty
// one included.
struct ChainCase {
  size_t bytes;
  std::vector<int32_t> links;
};

class DecodeChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(DecodeChain, EndsWithAnEmptyLink) {
  databuffer* chain = SGDecodeToChain(scriptedReader(GetParam().bytes, 0), 64);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(linkLengths(chain), GetParam().links);
  databuffer_free(chain);
}

// Links hold at most 131072 bytes and a chain always ends in an empty link: 131073 bytes spill one
// byte into a second link, and 0 bytes give only the empty link.
INSTANTIATE_TEST_SUITE_P(Sizes, DecodeChain,
                         ::testing::Values(ChainCase{0, {0}}, ChainCase{5000, {5000, 0}},
                                           ChainCase{131072, {131072, 0}},
                                           ChainCase{131073, {131072, 1, 0}},
                                           ChainCase{262144, {131072, 131072, 0}}));

TEST(DecodeChainErrors, ReadsAgainAfterEachErrorWhileTheStreamRecovers) {
  testing::internal::CaptureStdout();
  // Three failures in a row stay under the limit of 64, which the next test reaches; each success
  // resets the countdown.
  databuffer* chain = SGDecodeToChain(scriptedReader(10000, 3), 64);
  // stdout is flushed before the capture ends so messages still in its stdio buffer are counted.
  fflush(stdout);
  std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(linkLengths(chain), (std::vector<int32_t>{10000, 0}));
  databuffer_free(chain);
  // Three failed reads before each of the five reads that succeed: three pieces, then the end of the stream in
  // the first link and again in the empty link after it.
  size_t lines = 0;
  for (size_t at = printed.find("Ogg read had an error\n"); at != std::string::npos;
       at = printed.find("Ogg read had an error\n", at + 1))
    ++lines;
  EXPECT_EQ(lines, 15u);
}

// A reader that fails every time stops the decoder after exactly 64 reads, the number passed in,
// and yields no chain at all rather than an empty one.
TEST(DecodeChainErrors, GivesUpOnAStreamThatNeverRecovers) {
  int reads = 0;
  testing::internal::CaptureStdout();
  databuffer* chain = SGDecodeToChain(
      [&reads](char*, int) -> long {
        ++reads;
        return -137;  // OV_EBADLINK, for ever
      },
      64);
  fflush(stdout);
  // The output is captured only to keep it out of the test log.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(chain, nullptr);
  EXPECT_EQ(reads, 64);
}

// 65536 mono 16-bit samples fill exactly one 131072-byte link, so the sound gets one buffer.
TEST_F(SoundTest, MonoOggOfExactlyOneBlock) {
  std::string file = path("block.ogg");
  zrtest::writeOggVorbis(file, 1, 44100, zrtest::sine(65536, 1, 44100, 440.0, 0.5));
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  ASSERT_EQ(sound.bufferCount(), 1);
  auto facts = zrtest::bufferFacts(sound.buffers()[0]);
  EXPECT_EQ(facts.size, 131072);
  EXPECT_EQ(facts.bits, 16);
  EXPECT_EQ(facts.channels, 1);
  EXPECT_EQ(facts.frequency, 44100);
  // OpenAL here copies the samples, so the sound keeps none of its own.
  EXPECT_EQ(sound.pcmData(), nullptr);
  EXPECT_EQ(sound.pcmLength(), 0);
}

// Two Ogg Vorbis files one after the other make a chained stream; its links may differ in channels and rate.
std::string chainedOgg(const zrtest::TempDir& dir, const std::string& name, int firstChannels, int firstRate,
                       int firstFrames) {
  std::string first = (dir.path() / "first.ogg").string(), second = (dir.path() / "second.ogg").string();
  zrtest::writeOggVorbis(first, firstChannels, firstRate, zrtest::sine(firstFrames, firstChannels, firstRate, 440, 0.5));
  // The second link swaps the channel count (1 becomes 2 and 2 becomes 1), doubles the rate and
  // has serial 2, so a loader that read past the first link would show other facts.
  int otherChannels = 3 - firstChannels, otherRate = firstRate * 2;
  zrtest::writeOggVorbis(second, otherChannels, otherRate, zrtest::sine(3000, otherChannels, otherRate, 440, 0.5),
                         2);
  // Concatenating the two files' bytes is what makes the chained stream.
  return dir.write(name, zrtest::readFile(first) + zrtest::readFile(second));
}

TEST_F(SoundTest, ChainedStreamIsItsFirstLink) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::string file = chainedOgg(dir, "chained.ogg", channels, 11025, 1000);
    SGSound sound;
    ASSERT_TRUE(sound.loadFromFile(file.c_str()));
    auto facts = zrtest::bufferFacts(sound.buffers()[0]);
    EXPECT_EQ(facts.channels, channels);
    EXPECT_EQ(facts.frequency, 11025);
    // Only the first link's 1000 frames count: 1000 frames × 2 bytes × channels.
    EXPECT_EQ(facts.size, 1000 * 2 * channels);
  }
}

TEST(OggVorbisPlayback, BufferIsAudible) {
  // The sound is declared after loopback, so it is destroyed first and frees its buffer while the
  // loopback context is still current.
  zrtest::LoopbackAL loopback(22050);
  ASSERT_TRUE(loopback.ok());
  zrtest::TempDir dir;
  std::string file = (dir.path() / "tone.ogg").string();
  zrtest::writeOggVorbis(file, 2, 22050, zrtest::sine(4410, 2, 22050, 441.0, 0.5));
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  // 2205 frames are half of the 4410-frame tone; a peak above 0.3 from a 0.5-amplitude sine leaves
  // margin for encoding loss.
  auto rendered = loopback.play(sound.buffers()[0], 2205);
  float peak = 0;
  for (float s : rendered) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.3f);
}

TEST_F(SoundTest, DamagedStreamsFailAndCloseTheFile) {
  std::string good = path("good.ogg");
  zrtest::writeOggVorbis(good, 1, 22050, zrtest::sine(22050, 1, 22050, 440.0, 0.5));
  std::string bytes = zrtest::readFile(good);
  for (size_t i = 30; i < 60; ++i) bytes[i] = static_cast<char>(i * 7);  // inside the identification header
  std::string bad = dir.write("bad.ogg", bytes);
  std::string notOgg = dir.write("text.ogg", "this is not an Ogg stream at all");
  // Half of this small file overwritten: vorbisfile still opens it but decodes nothing.
  std::string small = path("small.ogg");
  zrtest::writeOggVorbis(small, 1, 22050, zrtest::sine(22050 * 4, 1, 22050, 440.0, 0.5));
  bytes = zrtest::readFile(small);
  for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 2000; ++i) bytes[i] = static_cast<char>(i * 13);
  std::string empty = dir.write("empty.ogg", bytes);

  // Counted before the loads so the count afterwards shows that each failed load closed its file.
  int before = zrtest::openFileCount();
  for (const auto& file : {bad, notOgg, empty}) {
    zrtest::LogCapture log;
    SGSound sound;
    EXPECT_FALSE(sound.loadFromFile(file.c_str()));
    EXPECT_EQ(sound.bufferCount(), 0);
    // Each failure must also be logged with the SGSound prefix.
    EXPECT_TRUE(log.contains("SGSound : ")) << file;
  }
  EXPECT_EQ(zrtest::openFileCount(), before);
}

TEST_F(SoundTest, DamageMidStreamLeavesAHoleAndTheRest) {
  std::string good = path("long.ogg");
  // A fixed seed gives the same file, and so the same damage, on every run.
  std::minstd_rand random(7);
  std::vector<float> noise(22050 * 4);
  for (float& sample : noise) sample = static_cast<float>(random() % 1000) / 1000.0f - 0.5f;
  zrtest::writeOggVorbis(good, 1, 22050, noise);
  std::string bytes = zrtest::readFile(good);
  // 300 bytes overwritten halfway: the load reports a read error yet keeps decoding after the
  // damaged part.
  for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 300; ++i) bytes[i] = static_cast<char>(i * 13);
  std::string damaged = dir.write("damaged.ogg", bytes);

  testing::internal::CaptureStdout();
  SGSound sound;
  bool loaded = sound.loadFromFile(damaged.c_str());
  fflush(stdout);
  std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded);
  EXPECT_NE(printed.find("Ogg read had an error\n"), std::string::npos);
  // Size is in bytes of 16-bit mono, so halving gives samples; a count between three and four
  // seconds' worth shows a hole but not a lost remainder.
  int samples = zrtest::bufferFacts(sound.buffers()[0]).size / 2;
  EXPECT_GT(samples, 22050 * 3);
  EXPECT_LT(samples, 22050 * 4);
}

}  // namespace

// Choosing a decoder by suffix, failed loads, and releasing buffers.
#include <sndfile.h>

#include <filesystem>

#include "SoundTest.h"

namespace {

using zrtest::SoundTest;

// Matching is exact and case-sensitive, and a name equal to the suffix alone still matches.
TEST(CompareValues, MatchesExactSuffixesOnly) {
  EXPECT_TRUE(compare_values("a.ogg", ".ogg"));
  EXPECT_TRUE(compare_values(".ogg", ".ogg"));
  EXPECT_FALSE(compare_values("a.OGG", ".ogg"));
  EXPECT_FALSE(compare_values("a.Ogg", ".ogg"));
  EXPECT_FALSE(compare_values("ogg", ".ogg"));
  EXPECT_FALSE(compare_values("a.ogg.wav", ".ogg"));
}

// Stereo files show which decoder read them: the Ogg and CAF readers keep both channels, the converter mixes
// them down to one.
struct ChoiceCase {
  // Names the instance and is what PrintTo shows.
  const char* name;
  const char* source;  // "ogg" or "caf"
  const char* fileName;
  int channels;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

// Joins the fixture's directory and OpenAL setup with a parameter.
class DecoderChoice : public SoundTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DecoderChoice, FollowsTheExactSuffix) {
  const auto& c = GetParam();
  std::string file = path(c.fileName);
  auto samples = zrtest::sine(4410, 2, 22050, 440.0, 0.5);
  // Both sources are stereo: 4410 frames of two channels.
  if (std::string(c.source) == "ogg")
    zrtest::writeOggVorbis(file, 2, 22050, samples);
  else
    zrtest::writeSoundFile(file, SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2, 22050,
                           zrtest::toInt16(samples));
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  ASSERT_EQ(sound.bufferCount(), 1);
  auto facts = zrtest::bufferFacts(sound.buffers()[0]);
  EXPECT_EQ(facts.channels, c.channels);
  EXPECT_EQ(facts.bits, 16);
  EXPECT_EQ(facts.frequency, 22050);
  // The Ogg and CAF readers give exactly 4410 frames × 2 channels × 2 bytes.
  if (c.channels == 2) {
    EXPECT_EQ(facts.size, 4410 * 2 * 2);
  } else {
    // The converter's decoders may keep a codec frame of padding.
    EXPECT_GE(facts.size, 4410 * 2);
    // The mono bounds are 8820 to 10868 bytes, at most 1024 samples of padding.
    EXPECT_LE(facts.size, (4410 + 1024) * 2);
  }
}

// Upper- and mixed-case .ogg and an unknown suffix all fall to the converter and come out mono;
// the lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Suffixes, DecoderChoice,
                         ::testing::Values(ChoiceCase{"OggAsOgg", "ogg", "a.ogg", 2},
                                           ChoiceCase{"UpperCaseOgg", "ogg", "a.OGG", 1},
                                           ChoiceCase{"MixedCaseOgg", "ogg", "a.Ogg", 1},
                                           ChoiceCase{"CafAsCaf", "caf", "a.caf", 2},
                                           ChoiceCase{"CafUnderOtherName", "caf", "a.sound", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundTest, MissingAndUnreadableFilesFail) {
  dir.write("noise.wav", "RIFF but not really a wave file");
  dir.write("noise.caf", "caff garbage");
  // Directories with sound suffixes must fail just like missing files.
  for (const char* folder : {"folder.ogg", "folder.caf", "folder.wav"}) std::filesystem::create_directory(path(folder));
  for (const char* name :
       {"missing.ogg", "missing.caf", "missing.wav", "noise.wav", "noise.caf", "folder.ogg", "folder.caf", "folder.wav"}) {
    SGSound sound;
    EXPECT_FALSE(sound.loadFromFile(path(name).c_str())) << name;
    EXPECT_EQ(sound.bufferCount(), 0) << name;
    EXPECT_EQ(sound.buffers(), nullptr) << name;
  }
  SGSound sound;
  // A null path fails rather than being opened.
  EXPECT_FALSE(sound.loadFromFile(nullptr));
}

TEST_F(SoundTest, LoadingAgainReleasesTheFirstBuffer) {
  std::string file = shortWave("beep.wav");
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  ALuint first = sound.buffers()[0];
  // Loading into the same sound replaces its buffer; after freeing, the first buffer must also be
  // gone, so the second load deleted it.
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  ASSERT_EQ(sound.bufferCount(), 1);
  sound.freeSound();
  EXPECT_EQ(sound.bufferCount(), 0);
  EXPECT_FALSE(alIsBuffer(first));
}

TEST_F(SoundTest, BufferStillQueuedIsReportedAndKept) {
  std::string file = shortWave("held.wav");
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  ALuint buffer = sound.buffers()[0];
  ALuint source = 0;
  alGenSources(1, &source);
  // While queued on a source the buffer cannot be deleted, so freeing reports the OpenAL error on
  // stderr yet still forgets the buffer.
  alSourceQueueBuffers(source, 1, &buffer);

  testing::internal::CaptureStderr();
  sound.freeSound();
  std::string errors = testing::internal::GetCapturedStderr();
  // The message has no trailing newline and names both ~SGSound and the failing call.
  EXPECT_EQ(errors, "OpenAL error 40964 in call to ~SGSound: alDeleteBuffers");
  EXPECT_EQ(sound.bufferCount(), 0);
  EXPECT_TRUE(alIsBuffer(buffer));  // OpenAL still holds it for the source

  // The buffer is detached and the source deleted first, so the buffer can then be deleted and no
  // error is left for later tests.
  alSourcei(source, AL_BUFFER, 0);
  alDeleteSources(1, &source);
  alDeleteBuffers(1, &buffer);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(SoundTest, PendingErrorIsReportedWhenASoundIsFreed) {
  alSourcef(0, AL_GAIN, 1.0f);  // no such source: leaves AL_INVALID_NAME pending
  testing::internal::CaptureStderr();
  { SGSound sound; }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "OpenAL error 40961 in call to ~SGSound");
}

}  // namespace

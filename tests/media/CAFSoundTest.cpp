// CAF sounds: the linear-PCM shapes OpenAL takes, the ones it cannot, the sign of 8-bit samples, and headers whose
// claims the file cannot back.
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "SoundTest.h"

namespace {

using zrtest::SoundTest;

// alChannels is the channel count of the OpenAL buffer; it differs from channels when the file is
// converted, as mu-law stereo becomes mono.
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
    // A refused shape must log exactly one line starting with "SGSound : ".
    EXPECT_EQ(log.count("SGSound : "), 1u) << log.text();
    return;
  }
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(log.lines().empty()) << log.text();
  auto facts = zrtest::bufferFacts(sound.buffers()[0]);
  EXPECT_EQ(facts.bits, c.bits);
  EXPECT_EQ(facts.channels, c.alChannels);
  EXPECT_EQ(facts.frequency, 11025);
  // For example, Little16Stereo gives 1000 * 2 * 16 / 8 = 4000 bytes, and MuLawIsConverted gives
  // 1000 * 1 * 16 / 8 = 2000.
  EXPECT_EQ(facts.size, frames * c.alChannels * c.bits / 8);
}

// Big-endian 16-bit samples are refused, while big-endian 8-bit ones load, because a single byte
// has no order to swap.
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
  // Every sample is at half of full scale, written as signed 8-bit.
  zrtest::writeSoundFile(file, SF_FORMAT_CAF | SF_FORMAT_PCM_S8, 1, 8000, std::vector<int16_t>(800, 16384));
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(file.c_str()));
  auto rendered = loopback.play(sound.buffers()[0], 400);
  // The rendered level must come out near +0.5, so the signed samples were turned into OpenAL's
  // unsigned form without flipping their sign.
  EXPECT_NEAR(zrtest::mean(rendered, 100, 400), 0.5, 0.05);
}

// A CAF file built field by field, so that each claim of its header can be made false on its own: by default 100
// frames of 16-bit little-endian mono at 8000 Hz.
struct CAFFields {
  // The rate is a double because the description chunk stores it as one; cafBytes writes its bit
  // pattern big-endian.
  double rate = 8000;
  const char* format = "lpcm";
  uint32_t flags = 2;  // little-endian
  // Two bytes and one frame per packet match one 16-bit mono frame, which is the shape linear PCM
  // must have.
  uint32_t bytesPerPacket = 2;
  uint32_t framesPerPacket = 1;
  uint32_t channels = 1;
  uint32_t bits = 16;
  std::string chunks;              // between the description and the audio
  // Four bytes for the data chunk's edit count plus the 200 audio bytes, which are 100 frames of 2
  // bytes.
  uint64_t dataSize = 4 + 200;     // as the data chunk claims it, edit count included
  std::string audio = std::string(200, '\x10');
};

std::string bigEndian(uint64_t value, int bytes) {
  std::string out;
  // The most significant byte comes first, and each shift is cut to its low byte by the char cast:
  // bigEndian(0x0102, 2) gives "\x01\x02".
  for (int i = bytes - 1; i >= 0; --i) out += char(value >> (8 * i));
  return out;
}

// The size is passed apart from the body so that a chunk can claim a length it does not hold.
std::string chunk(const char* type, const std::string& body, uint64_t size) {
  return std::string(type, 4) + bigEndian(size, 8) + body;
}
std::string chunk(const char* type, const std::string& body) { return chunk(type, body, body.size()); }

std::string cafBytes(const CAFFields& f) {
  uint64_t rateBits;
  // memcpy takes the double's bit pattern without breaking the aliasing rules.
  memcpy(&rateBits, &f.rate, sizeof rateBits);
  std::string description = bigEndian(rateBits, 8) + std::string(f.format, 4) + bigEndian(f.flags, 4) +
                            bigEndian(f.bytesPerPacket, 4) + bigEndian(f.framesPerPacket, 4) +
                            bigEndian(f.channels, 4) + bigEndian(f.bits, 4);
  // The eight-byte file header comes first, then desc, any extra chunks, and data, whose body
  // starts with a zero edit count.
  return std::string("caff\0\1\0\0", 8) + chunk("desc", description) + f.chunks +
         chunk("data", std::string(4, '\0') + f.audio, f.dataSize);
}

// A packet table: packet count, valid, priming and remainder frames, then one byte for each varying entry.
std::string packetTable(uint64_t packets, uint64_t validFrames, size_t entryBytes) {
  return chunk("pakt", bigEndian(packets, 8) + bigEndian(validFrames, 8) + bigEndian(0, 8) +
                           std::string(entryBytes, '\x04'));
}

// The ALAC codec cookie in its newer layout; only its frame length matters here.
std::string alacCookie(uint32_t frameLength) {
  return chunk("kuki", bigEndian(frameLength, 4) + std::string("\0\x10\x28\x0a\x0e\x01\0\xff", 8) +
                           bigEndian(0, 4) + bigEndian(0, 4) + bigEndian(44100, 4));
}

// spoil edits the default fields to make one claim false; refusal is the text expected before ";
// refused" in the log.
struct ClaimCase {
  const char* name;
  void (*spoil)(CAFFields*);
  const char* refusal;  // null when the file loads
};

void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.name; }

class CAFClaims : public SoundTest, public ::testing::WithParamInterface<ClaimCase> {};

// Each claim is checked before anything is decoded or allocated for it: the file is refused with one line that
// names what it claims.
TEST_P(CAFClaims, UnbackedClaimsAreRefused) {
  const auto& c = GetParam();
  CAFFields fields;
  c.spoil(&fields);
  std::string file = path("claims.caf");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is loaded.
  std::ofstream(file, std::ios::binary) << cafBytes(fields);
  zrtest::LogCapture log;
  SGSound sound;
  bool loaded = sound.loadFromFile(file.c_str());
  if (!c.refusal) {
    ASSERT_TRUE(loaded) << log.text();
    // 200 bytes are the 100 frames of the default audio, even when the data chunk claims all ones
    // as its size.
    EXPECT_EQ(zrtest::bufferFacts(sound.buffers()[0]).size, 200);
    return;
  }
  EXPECT_FALSE(loaded);
  // Exactly one refusal line must be logged, so one bad claim is not reported twice or under
  // another reason.
  EXPECT_EQ(log.count(std::string(c.refusal) + "; refused"), 1u) << log.text();
}

// A compressed format has no flags or bit depth, so both are zeroed; format and packet shape are
// then set to match it.
void asCompressed(CAFFields* f, const char* format, uint32_t bytesPerPacket, uint32_t framesPerPacket) {
  f->format = format;
  f->flags = 0;
  f->bits = 0;
  f->bytesPerPacket = bytesPerPacket;
  f->framesPerPacket = framesPerPacket;
}

INSTANTIATE_TEST_SUITE_P(
    Claims, CAFClaims,
    ::testing::Values(
        ClaimCase{"AsBuilt", [](CAFFields*) {}, nullptr},
        ClaimCase{"DataToTheEnd", [](CAFFields* f) { f->dataSize = UINT64_MAX; }, nullptr},
        ClaimCase{"RateZero", [](CAFFields* f) { f->rate = 0; }, "sample rate out of range"},
        ClaimCase{"RateNaN", [](CAFFields* f) { f->rate = std::nan(""); }, "sample rate out of range"},
        ClaimCase{"RateHuge", [](CAFFields* f) { f->rate = 2147483647.0; }, "sample rate out of range"},
        ClaimCase{"NoChannels", [](CAFFields* f) { f->channels = 0; }, "not one or two channels"},
        ClaimCase{"PCMPacketOfManyFrames", [](CAFFields* f) { f->framesPerPacket = 4096; },
                  "linear PCM packets that are not one frame of its samples"},
        ClaimCase{"PCMPacketWiderThanAFrame", [](CAFFields* f) { f->bytesPerPacket = 16; },
                  "linear PCM packets that are not one frame of its samples"},
        ClaimCase{"DataPastTheEnd", [](CAFFields* f) { f->dataSize = uint64_t(1) << 40; },
                  "a data chunk past the end of the file"},
        ClaimCase{"ChunkPastTheEnd", [](CAFFields* f) { f->chunks = chunk("free", "", uint64_t(1) << 30); },
                  "a chunk past the end of the file"},
        ClaimCase{"HugePackets", [](CAFFields* f) { asCompressed(f, "ima4", 0x7fffffff, 1); },
                  "a packet larger than the audio"},
        ClaimCase{"HugePacketFrames", [](CAFFields* f) { asCompressed(f, "ima4", 34, 0x7fffffff); },
                  "too many frames a packet"},
        ClaimCase{"VaryingPacketsWithoutTable", [](CAFFields* f) { asCompressed(f, "aac ", 0, 1024); },
                  "packets of varying size or length without a packet table"},
        ClaimCase{"TableOfMorePacketsThanBytes",
                  [](CAFFields* f) {
                    // Zero bytes per packet with 1024 frames each declares packets of varying
                    // size, which needs a packet table.
                    asCompressed(f, "aac ", 0, 1024);
                    // The table claims a million packets while the data holds only 200 bytes.
                    f->chunks = packetTable(1000000, 1024, 4);
                  },
                  "a packet table counting more packets than the file holds"},
        ClaimCase{"TableOfMoreFramesThanPackets",
                  [](CAFFields* f) {
                    asCompressed(f, "aac ", 0, 1024);
                    // Four packets of 1024 frames hold at most 4096 frames, far short of the
                    // billion claimed.
                    f->chunks = packetTable(4, 1000000000, 4);
                  },
                  "a packet table counting more frames than its packets"},
        ClaimCase{"AlacCookieOfHugeFrames",
                  [](CAFFields* f) {
                    asCompressed(f, "alac", 64, 4096);
                    // The desc chunk says 4096 frames per packet, but the cookie claims 4096 *
                    // 4096 = 16,777,216, and that is the figure refused.
                    f->chunks = alacCookie(4096 * 4096);
                  },
                  "too many frames a packet"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

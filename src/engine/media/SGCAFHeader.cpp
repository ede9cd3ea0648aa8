#include "SGCAFHeader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "SGImageBytes.h"
#include "SGSoundDecoding.h"

namespace {

constexpr uint32_t fourCC(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
         uint32_t(uint8_t(text[3]));
}

uint64_t readBigEndian64(const uint8_t* p) { return uint64_t(SGReadBigEndian32(p)) << 32 | SGReadBigEndian32(p + 4); }

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};

class CAFFile {
 public:
  explicit CAFFile(const char* path) : m_file(fopen(path, "rb")) {
    if (m_file && fseeko(m_file.get(), 0, SEEK_END) == 0) m_length = ftello(m_file.get());
  }
  bool open() const { return m_file && m_length >= 0; }
  uint64_t length() const { return uint64_t(m_length); }
  // Reads `count` bytes at `offset`; false when the file does not hold them.
  bool read(uint64_t offset, uint8_t* out, size_t count) {
    if (offset > length() || count > length() - offset) return false;
    return fseeko(m_file.get(), off_t(offset), SEEK_SET) == 0 && fread(out, 1, count, m_file.get()) == count;
  }

 private:
  std::unique_ptr<FILE, FileCloser> m_file;
  off_t m_length = -1;
};

bool refuse(std::string* refusal, const char* reason) {
  *refusal = reason;
  return false;
}

// The audio description: every field is a claim the rest of the file must back.
bool readDescription(const uint8_t* bytes, SGCAFHeader* header, std::string* refusal) {
  uint64_t rateBits = readBigEndian64(bytes);
  static_assert(sizeof(double) == sizeof(rateBits));
  memcpy(&header->sampleRate, &rateBits, sizeof rateBits);
  header->formatID = SGReadBigEndian32(bytes + 8);
  header->formatFlags = SGReadBigEndian32(bytes + 12);
  header->bytesPerPacket = SGReadBigEndian32(bytes + 16);
  header->framesPerPacket = SGReadBigEndian32(bytes + 20);
  header->channels = SGReadBigEndian32(bytes + 24);
  header->bitsPerChannel = SGReadBigEndian32(bytes + 28);
  if (!std::isfinite(header->sampleRate) || header->sampleRate < 1 || header->sampleRate > kSGHighestSampleRate)
    return refuse(refusal, "sample rate out of range");
  if (header->channels < 1 || header->channels > 2) return refuse(refusal, "not one or two channels");
  if (header->bitsPerChannel > 64) return refuse(refusal, "more than 64 bits a sample");
  if (header->framesPerPacket > kSGLargestPacketFrames) return refuse(refusal, "too many frames a packet");
  if (!header->isLinearPCM()) return true;
  // Linear PCM: a packet is one frame, each sample in the bytes its bits need and at most eight.
  uint32_t sampleBytes = header->bytesPerPacket / header->channels;
  if (header->bitsPerChannel == 0 || header->framesPerPacket != 1 || header->bytesPerPacket % header->channels != 0 ||
      sampleBytes < (header->bitsPerChannel + 7) / 8 || sampleBytes > 8)
    return refuse(refusal, "linear PCM packets that are not one frame of its samples");
  return true;
}

// The ALAC decoder sizes its buffers and every packet's output by the frame length in the codec's cookie (after a
// 24-byte preamble in the older layout), not by the description: it must not exceed what a packet may hold.
bool checkCookie(CAFFile* file, uint64_t at, uint64_t size, const SGCAFHeader& header, std::string* refusal) {
  if (header.formatID != fourCC("alac")) return true;
  uint8_t bytes[28];
  if (size < 24 || !file->read(at, bytes, size < 28 ? 24 : 28)) return refuse(refusal, "a damaged codec cookie");
  const bool older = size >= 28 && memcmp(bytes + 4, "frmaalac", 8) == 0;
  if (older && (size < 48 || !file->read(at + 24, bytes, 4))) return refuse(refusal, "a damaged codec cookie");
  const uint32_t frameLength = SGReadBigEndian32(bytes);
  if (frameLength == 0 || frameLength > kSGLargestPacketFrames) return refuse(refusal, "too many frames a packet");
  return true;
}

struct PacketTable {
  bool present = false;
  uint64_t size = 0;  // of the chunk
  uint64_t packets = 0;
  uint64_t validFrames = 0;
};

// Packets and frames the audio bytes can hold. Packets of varying size or length are listed in the packet table,
// at least one byte for each varying field of each packet.
bool checkPackets(const PacketTable& table, const SGCAFHeader& header, std::string* refusal) {
  const uint64_t bytes = header.dataBytes, packetBytes = header.bytesPerPacket;
  const uint64_t packetFrames = header.framesPerPacket;
  if (header.isLinearPCM()) return true;
  if (packetBytes > bytes) return refuse(refusal, "a packet larger than the audio");
  if (!table.present) {
    return (packetBytes > 0 && packetFrames > 0) ||
           refuse(refusal, "packets of varying size or length without a packet table");
  }
  const uint64_t entryBytes = (packetBytes == 0 ? 1 : 0) + (packetFrames == 0 ? 1 : 0);
  if (table.packets == 0 || table.packets > (packetBytes == 0 ? bytes : bytes / packetBytes) ||
      table.packets * entryBytes > table.size - 24)
    return refuse(refusal, "a packet table counting more packets than the file holds");
  if (table.validFrames > table.packets * (packetFrames > 0 ? packetFrames : kSGLargestPacketFrames))
    return refuse(refusal, "a packet table counting more frames than its packets");
  return true;
}

}  // namespace

bool SGCAFHeader::isLinearPCM() const { return formatID == fourCC("lpcm"); }

bool SGReadCAFHeader(const char* path, SGCAFHeader* header, std::string* refusal) {
  *header = SGCAFHeader{};
  CAFFile file(path);
  if (!file.open()) return refuse(refusal, "cannot be read");
  uint8_t bytes[32];
  // The file header, then the description, which must come first.
  if (!file.read(0, bytes, 20) || SGReadBigEndian32(bytes) != fourCC("caff") || SGReadBigEndian16(bytes + 4) != 1 ||
      SGReadBigEndian32(bytes + 8) != fourCC("desc") || readBigEndian64(bytes + 12) != 32 || !file.read(20, bytes, 32))
    return refuse(refusal, "no CAF file");
  if (!readDescription(bytes, header, refusal)) return false;

  bool hasData = false;
  PacketTable table;
  const uint64_t length = file.length();
  for (uint64_t at = 52; at + 12 <= length;) {
    if (!file.read(at, bytes, 12)) return refuse(refusal, "cannot be read");
    const uint32_t type = SGReadBigEndian32(bytes);
    const uint64_t size = readBigEndian64(bytes + 4);
    const uint64_t body = at + 12, left = length - body;
    if (type == fourCC("data") && !hasData) {
      // A size of -1 is a data chunk that runs to the end of the file; either way an edit count comes first.
      const uint64_t dataSize = size == UINT64_MAX ? left : size;
      if (dataSize < 4 || dataSize > left) return refuse(refusal, "a data chunk past the end of the file");
      header->dataBytes = dataSize - 4;
      hasData = true;
      if (size == UINT64_MAX) break;
    } else if (size > left) {
      return refuse(refusal, "a chunk past the end of the file");
    } else if (type == fourCC("kuki")) {
      if (!checkCookie(&file, body, size, *header, refusal)) return false;
    } else if (type == fourCC("pakt") && !table.present) {
      if (size < 24 || !file.read(body, bytes, 16)) return refuse(refusal, "a damaged packet table");
      table = {true, size, readBigEndian64(bytes), readBigEndian64(bytes + 8)};
    }
    at = body + size;
  }
  if (!hasData) return refuse(refusal, "no audio data");
  return checkPackets(table, *header, refusal);
}

// What a CAF file claims about its audio, read from its chunks before anything is decoded and checked against
// what the file holds: the decoders take the header's rate, channels, packet sizes and frame counts on trust, so
// a few damaged bytes could otherwise make them allocate and run for audio that is not there.
#pragma once

#include <cstdint>
#include <string>

// More frames than any codec packs into one packet.
constexpr uint32_t kSGLargestPacketFrames = 65536;

struct SGCAFHeader {
  double sampleRate = 0;
  uint32_t formatID = 0;  // four characters, big-endian: 'lpcm', 'ima4', ...
  uint32_t formatFlags = 0;
  uint32_t bytesPerPacket = 0;   // 0 when packets vary in size (the packet table gives them)
  uint32_t framesPerPacket = 0;  // 0 when packets vary in length
  uint32_t channels = 0;
  uint32_t bitsPerChannel = 0;
  uint64_t dataBytes = 0;  // of audio packets, all inside the file

  bool isLinearPCM() const;
};

// Reads the header of the CAF file at `path`. False, with the reason in *refusal, when the file is no CAF file or
// claims what it cannot back: a rate or channel count out of range, linear PCM whose packets are not one frame of
// its samples, a packet larger than the audio, a chunk past the end of the file, or a packet table that counts
// more packets or frames than the audio bytes can hold.
bool SGReadCAFHeader(const char* path, SGCAFHeader* header, std::string* refusal);

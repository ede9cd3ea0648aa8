// The decoders behind SGSound and the OpenAL upload they share.
#pragma once

#include <AL/al.h>

#include <cstdint>
#include <functional>

#include "SGSound.h"

// Rates above this are no sound anyone plays: converting to such a rate only inflates the samples.
constexpr int kSGHighestSampleRate = 384000;

// One link of the chain that collects decoded Ogg Vorbis data.
struct databuffer {
  static constexpr int32_t kBlockSize = 131072;
  uint8_t* data = nullptr;  // a block of kBlockSize bytes
  int32_t length = 0;       // bytes used in it
  databuffer* next = nullptr;
};
void databuffer_free(databuffer* chain);

// Reads up to `length` bytes of 16-bit little-endian signed PCM into `buffer`, as ov_read does: the bytes read,
// 0 at the end of the stream, or a negative error code.
using SGPCMReader = std::function<long(char* buffer, int length)>;

// Decodes a whole stream into a chain of full blocks ending in an empty link. Each read error prints "Ogg read had
// an error" and the read is repeated; after `maxConsecutiveErrors` errors in a row the stream is given up and
// null returned, as is the case when a block cannot be allocated.
databuffer* SGDecodeToChain(const SGPCMReader& read, int maxConsecutiveErrors);

// The seek callback given to vorbisfile: fseek, or -1 without a file.
int do_fseek(void* file, int64_t offset, int whence);

// Generates one buffer and gives it `bytes` of PCM; on an OpenAL error prints "OpenAL error %d in call to
// <call>", deletes the buffer and returns null.
SGBufferNames SGUploadPCM(ALenum format, const void* data, ALsizei bytes, ALsizei rate, const char* call);

// A linear-PCM CAF file into one buffer (other CAF encodings go to the converter); null on failure.
SGBufferNames CAFToOpenAL(const char* path);
// Any audio file the converter decodes, of at most two channels, into one buffer of 16-bit mono; null on failure.
// With a `container` (FFmpeg's name for it) the file is read as that container only, never probed as another.
SGBufferNames ExtAudioFileToOpenAL(const char* path, const char* container = nullptr);

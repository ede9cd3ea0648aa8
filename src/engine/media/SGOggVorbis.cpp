// Ogg Vorbis sounds: decoded with vorbisfile into a chain of 128 KiB blocks, then handed to OpenAL as one buffer.
#define AL_ALEXT_PROTOTYPES 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "SGSound.h"
#include "SGSoundDecoding.h"
#include "ZREngine.h"
#include "ZRLog.h"
#include "ZROpenAL.h"

namespace {

// openal-soft has no static buffers; where the extension exists, OpenAL reads the sound's PCM in place.
PFNALBUFFERDATASTATICPROC bufferDataStatic() {
  static auto proc = reinterpret_cast<PFNALBUFFERDATASTATICPROC>(alcGetProcAddress(nullptr, "alBufferDataStatic"));
  return proc;
}

// A run of read errors this long means the stream is not going to recover.
constexpr int kMaxConsecutiveReadErrors = 64;

size_t readFile(void* buffer, size_t size, size_t count, void* file) {
  return fread(buffer, size, count, static_cast<FILE*>(file));
}
int closeFile(void* file) { return fclose(static_cast<FILE*>(file)); }
long tellFile(void* file) { return ftell(static_cast<FILE*>(file)); }

struct ChainFree {
  void operator()(databuffer* chain) const { databuffer_free(chain); }
};
using Chain = std::unique_ptr<databuffer, ChainFree>;

databuffer* newLink() {
  auto* link = new (std::nothrow) databuffer;
  if (!link) return nullptr;
  link->data = static_cast<uint8_t*>(malloc(databuffer::kBlockSize));
  if (!link->data) {
    delete link;
    return nullptr;
  }
  return link;
}

}  // namespace

void databuffer_free(databuffer* chain) {
  while (chain) {
    databuffer* next = chain->next;
    free(chain->data);
    delete chain;
    chain = next;
  }
}

int do_fseek(void* file, int64_t offset, int whence) {
  if (!file) return -1;
  return fseek(static_cast<FILE*>(file), static_cast<long>(offset), whence);
}

databuffer* SGDecodeToChain(const SGPCMReader& read, int maxConsecutiveErrors) {
  Chain chain(newLink());
  databuffer* link = chain.get();
  int errors = 0;
  while (link) {
    long got = read(reinterpret_cast<char*>(link->data) + link->length, databuffer::kBlockSize - link->length);
    if (got < 0) {
      printf("Ogg read had an error\n");
      if (++errors >= maxConsecutiveErrors) return nullptr;
      continue;
    }
    errors = 0;
    link->length += static_cast<int32_t>(got);
    // A full block, or the end of a stream whose last block held anything, goes on in a new link; the end of
    // the stream in an empty link ends the chain.
    if (link->length == databuffer::kBlockSize || (got == 0 && link->length > 0)) {
      link->next = newLink();
      if (!link->next) return nullptr;
      link = link->next;
    } else if (got == 0) {
      return chain.release();
    }
  }
  return nullptr;  // the first block could not be allocated
}

namespace {

uint8_t* joinChain(const databuffer* chain, size_t total) {
  auto* pcm = static_cast<uint8_t*>(malloc(total ? total : 1));
  if (!pcm) return nullptr;
  size_t offset = 0;
  for (const databuffer* link = chain; link; link = link->next) {
    memcpy(pcm + offset, link->data, static_cast<size_t>(link->length));
    offset += static_cast<size_t>(link->length);
  }
  return pcm;
}

// Fills an allocated buffer link by link. openal-soft 1.19 implements alBufferSubDataSOFT though its extension
// list no longer names it.
bool uploadChain(ALuint buffer, ALenum format, const databuffer* chain) {
  ALsizei offset = 0;
  for (const databuffer* link = chain; link && link->length > 0; link = link->next) {
    alBufferSubDataSOFT(buffer, format, link->data, offset, link->length);
    offset += link->length;
  }
  return !zrplatform::checkOpenALError("makeOpenALBuffers: alBufferData");
}

}  // namespace

SGBufferNames SGSound::makeOpenALBuffers(const databuffer* chain, const vorbis_info* info) {
  int64_t total = 0;
  for (const databuffer* link = chain; link; link = link->next) total += link->length;
  if (total > INT32_MAX) return nullptr;
  ALenum format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  auto rate = static_cast<ALsizei>(info->rate);
  auto length = static_cast<ALsizei>(total);
  const char* call = "makeOpenALBuffers: alBufferData";

  if (auto proc = bufferDataStatic()) {
    uint8_t* pcm = joinChain(chain, static_cast<size_t>(total));
    if (!pcm) return nullptr;
    SGBufferNames names(new ALuint[1]{0});
    alGenBuffers(1, names.get());
    proc(static_cast<ALint>(names[0]), format, pcm, length, rate);
    if (zrplatform::checkOpenALError(call)) {
      alDeleteBuffers(1, names.get());
      free(pcm);
      return nullptr;
    }
    m_pcmData = pcm;
    m_pcmLength = length;
    return names;
  }
  // Without static buffers OpenAL keeps a copy, so the sound keeps no PCM of its own; the copy is filled link by
  // link, so the whole sound is never held twice on the way.
  SGBufferNames names = SGUploadPCM(format, nullptr, length, rate, call);
  if (names && !uploadChain(names[0], format, chain)) {
    alDeleteBuffers(1, names.get());
    return nullptr;
  }
  return names;
}

bool SGSound::loadOggVorbis(const char* path) {
  FILE* file = zr_fopen(path, "rb");
  if (!file) return false;
  OggVorbis_File stream;
  ov_callbacks callbacks{readFile, do_fseek, closeFile, tellFile};
  if (int error = ov_open_callbacks(file, &stream, nullptr, 0, callbacks); error < 0) {
    fclose(file);  // vorbisfile leaves the source open when it fails
    LOGE("SGSound", "%s: not an Ogg Vorbis stream (error %d)", path, error);
    return false;
  }
  struct Clear {
    OggVorbis_File* stream;
    ~Clear() { ov_clear(stream); }  // closes the file
  } clear{&stream};
  // A chained stream's later links may have other channels or another rate than the first, which the buffer's
  // format and rate are made for: the sound is the first link. (vorbisfile opens a chain whose first link is a
  // single page positioned at the second, hence the seek.)
  const vorbis_info* info = ov_info(&stream, 0);
  if (ov_streams(&stream) > 1) ov_pcm_seek(&stream, 0);
  // Only one and two channels have 16-bit OpenAL formats; more would be played as scrambled stereo.
  if (!info || info->channels < 1 || info->channels > 2) {
    LOGE("SGSound", "%s: %d channels cannot be played", path, info ? info->channels : 0);
    return false;
  }
  int section = 0;
  bool pastFirstLink = false;
  Chain chain(SGDecodeToChain(
      [&](char* buffer, int length) -> long {
        long got = pastFirstLink ? 0 : ov_read(&stream, buffer, length, 0, 2, 1, &section);
        if (got > 0 && section != 0) pastFirstLink = true;  // these samples already belong to the next link
        return pastFirstLink ? 0 : got;
      },
      kMaxConsecutiveReadErrors));
  if (!chain) {
    LOGE("SGSound", "%s: the Ogg Vorbis stream could not be decoded", path);
    return false;
  }
  if (chain->length == 0) {  // a damaged stream can open yet yield nothing
    LOGE("SGSound", "%s: the Ogg Vorbis stream holds no samples", path);
    return false;
  }
  m_buffers = makeOpenALBuffers(chain.get(), info);
  m_bufferCount = m_buffers ? 1 : 0;
  return m_bufferCount > 0;
}

// Linear-PCM CAF sounds, read with libsndfile and handed to OpenAL as they lie in the file.
#include <memory>
#include <string>
#include <vector>

#include "SGCAFHeader.h"
#include "SGSoundFile.h"
#include "SGSoundDecoding.h"
#include "ZRLog.h"

namespace {

ALenum openALFormat(int bits, int channels, int format) {
  if (SGIsFloatingPoint(format) || channels < 1 || channels > 2) return AL_NONE;
  if (bits == 16) return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  if (bits == 8) return channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
  return AL_NONE;
}

}  // namespace

SGBufferNames CAFToOpenAL(const char* path) {
  SGCAFHeader header;
  std::string refusal;
  if (!SGReadCAFHeader(path, &header, &refusal)) {
    LOGE("SGSound", "%s: %s; refused", path, refusal.c_str());
    return nullptr;
  }
  // libsndfile reads only linear PCM and a few codecs from CAF files; the converter takes every other encoding,
  // as a CAF file still: nothing else may claim the bytes once the header has been checked.
  if (!header.isLinearPCM()) return ExtAudioFileToOpenAL(path, "caf");
  SF_INFO info{};
  SGSoundFile file(sf_open(path, SFM_READ, &info));
  if (!file) return ExtAudioFileToOpenAL(path, "caf");
  int bits = SGLinearPCMBits(info.format);
  if (bits == 0) {
    file.reset();
    return ExtAudioFileToOpenAL(path, "caf");
  }
  bool bigEndian = (info.format & SF_FORMAT_ENDMASK) != SF_ENDIAN_LITTLE;  // CAF's own default is big-endian
  ALenum format = openALFormat(bits, info.channels, info.format);
  if ((bigEndian && bits > 8) || format == AL_NONE) {
    LOGE("SGSound", "%s: %d-bit %s-endian %s PCM in %d channels cannot be played", path, bits,
         bigEndian ? "big" : "little", SGIsFloatingPoint(info.format) ? "floating-point" : "integer", info.channels);
    return nullptr;
  }
  sf_count_t bytes = info.frames * info.channels * (bits / 8);
  if (bytes < 0 || bytes > INT32_MAX) return nullptr;
  std::vector<uint8_t> samples(static_cast<size_t>(bytes));
  if (sf_read_raw(file.get(), samples.data(), bytes) != bytes) return nullptr;
  // CAF's 8-bit samples are signed; OpenAL's are unsigned.
  if (bits == 8 && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_S8) {
    for (auto& sample : samples) sample ^= 0x80;
  }
  return SGUploadPCM(format, samples.data(), static_cast<ALsizei>(bytes), static_cast<ALsizei>(info.samplerate),
                     "CAFToOpenAL: alBufferData");
}

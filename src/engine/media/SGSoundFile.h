// libsndfile handles and the sample encodings the sound readers take from it as they lie.
#pragma once

#include <sndfile.h>

#include <memory>

struct SGSoundFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SGSoundFile = std::unique_ptr<SNDFILE, SGSoundFileCloser>;

// Bits of one linear-PCM sample of a libsndfile format (floating point included), or 0 for other encodings.
int SGLinearPCMBits(int format);
bool SGIsFloatingPoint(int format);

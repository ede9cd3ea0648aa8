// Music files made by the tests themselves: a sine tone encoded with FFmpeg's encoders into the container the
// file name's extension names (.wav, .ogg, .mp3, .m4a, .aac).
#pragma once

#include <string>

namespace zrtest {

struct ToneSpec {
  double seconds = 0.5;
  double frequency = 440.0;
  int sampleRate = 44100;
  int channels = 1;
  double amplitude = 0.5;  // of full scale
};

// Writes the tone; false when the format cannot be written on this machine.
bool writeTone(const std::string& path, const ToneSpec& spec);

}  // namespace zrtest

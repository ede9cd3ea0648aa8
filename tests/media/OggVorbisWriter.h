// Encodes interleaved float samples (-1..1) as an Ogg Vorbis file with libvorbisenc; used by the sound tests and
// the decoding benchmark to make their files.
#pragma once

#include <string>
#include <vector>

namespace zrtest {

// False when the file cannot be written or the encoder refuses the channel count or rate. Files of different
// serial numbers, one after the other, make a chained stream.
bool encodeOggVorbis(const std::string& path, int channels, int rate, const std::vector<float>& samples,
                     float quality = 0.4f, int serial = 1);

}  // namespace zrtest

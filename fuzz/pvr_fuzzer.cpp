// PVRTC texture files ("PVR!"): the header and the cutting of the data into mipmap levels.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "PVRTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PVRTexture texture;
  if (!texture.unpackPVRData(data, size)) return 0;
  size_t held = 0;
  for (const auto& level : texture.imageData()) held += level.size();
  zrfuzz::require(held <= size, "the levels hold no more than the file");
  return 0;
}

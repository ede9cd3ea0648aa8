// The cross-promotion feed: the server's JSON answer, and the copy of the feed kept in the cache folder (a
// property list). The first byte chooses the reader; the rest is the answer or the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ZRZestrelNetworkDataParser.h"
#include "ZRZestrelNetworkFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto feed = (data[0] & 1) ? zrcrosspromo::feedFromPropertyList(bytes)
                            : zrcrosspromo::ZRZestrelNetworkDataParser().decodeResponse(bytes);
  if (!feed) return 0;
  // Whatever is accepted is what the cache keeps and gives back after a relaunch.
  auto cached = zrcrosspromo::feedFromPropertyList(zrcrosspromo::feedToPropertyList(*feed));
  zrfuzz::require(cached && *cached == *feed, "a feed reads back from its cached copy unchanged");
  return 0;
}

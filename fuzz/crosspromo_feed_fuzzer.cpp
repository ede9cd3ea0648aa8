// The cross-promotion feed: the server's JSON answer, and the copy of the feed kept in the cache folder (a
// property list). The first byte chooses the reader; the rest is the answer or the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PropertyListShapes.h"
#include "ZRZestrelNetworkDataParser.h"
#include "ZRZestrelNetworkFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrfuzz::readWithFuzzingLimits();
  auto input = zrfuzz::chooseReader(data, size);
  if (!input) return 0;
  // For the cached copy, the second bit makes the rest a recipe for a list of a costly shape (PropertyListShapes.h),
  // in XML with the third.
  if ((input->choice & 1) && (input->choice & 2))
    input->bytes = zrfuzz::generatedShape(input->bytes, input->choice & 4);
  auto feed = (input->choice & 1) ? zrcrosspromo::feedFromPropertyList(input->bytes)
                                  : zrcrosspromo::ZRZestrelNetworkDataParser().decodeResponse(input->bytes);
  if (!feed) return 0;
  // Whatever is accepted is what the cache keeps and gives back after a relaunch.
  auto cached = zrcrosspromo::feedFromPropertyList(zrcrosspromo::feedToPropertyList(*feed));
  zrfuzz::require(cached && *cached == *feed, "a feed reads back from its cached copy unchanged");
  return 0;
}

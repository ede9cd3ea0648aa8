// utf16 text: UTF-8 and UTF-16 input decoded, then edited at positions the input chooses; the UTF-8 mirror always
// stays the encoding of the units.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "utf16.h"
#include "utf16stream.h"

namespace {

// Builds a fresh utf16 from the text's units and requires its UTF-8 to match the UTF-8 the text
// already holds, so an edit that leaves the mirror stale fails here.
void requireMirrorInStep(const utf16& text) {
  zrfuzz::require(std::string(utf16(text.c_str()).utf8()) == text.utf8(), "the mirror encodes the units");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Signed bytes, so positions and counts run from -128 to 127, and negative or past-the-end
  // values reach the edit calls.
  const long pos = static_cast<int8_t>(data[0]);
  const long count = static_cast<int8_t>(data[1]);
  // Little-endian: the bytes 0x0A, 0x00 give the unit 0x000A.
  const char16_t delimiter = static_cast<char16_t>(data[2] | data[3] << 8);
  std::string bytes(reinterpret_cast<const char*>(data + 4), size - 4);
  // An odd last byte is dropped, and c_str() below ends each text at its first zero.
  std::u16string units(bytes.size() / 2, u'\0');
  memcpy(units.data(), bytes.data(), units.size() * 2);

  utf16 fromUtf8(bytes.c_str());
  utf16 fromUnits(units.c_str());
  requireMirrorInStep(fromUtf8);
  requireMirrorInStep(fromUnits);
  zrfuzz::require(std::u16string(utf16(fromUtf8.utf8()).c_str()) == fromUtf8.c_str(),
                  "a text read back from its mirror has the same units");

  utf16 edited = fromUnits;
  edited.insert(pos, bytes.c_str());
  edited.insert(pos, count, delimiter);
  // The count and position swap roles here, so the same two bytes reach other offsets.
  edited.erase(count, pos);
  edited += delimiter;
  requireMirrorInStep(edited);
  requireMirrorInStep(edited.substr(pos, count));
  // These results are discarded; the calls run only so their reads of out-of-range positions are
  // exercised.
  edited.find(fromUtf8.c_str(), pos);
  edited.find_first_of(fromUnits.c_str(), count);
  utf16::compareBuffers<char16_t, char16_t, false>(fromUtf8.c_str(), fromUnits.c_str());
  utf16::compareBuffers<char16_t, char, true>(fromUnits.c_str(), bytes.c_str());

  utf16stream stream(edited);
  utf16 line;
  // lines caps the loop at the text's length plus one reads, so a getline that stops advancing
  // cannot hang, and the require below then fails.
  long lines = 0;
  while (!stream.eof() && lines++ <= edited.size()) stream.getline(line, delimiter);
  zrfuzz::require(stream.eof(), "a stream ends");
  return 0;
}

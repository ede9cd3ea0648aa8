// Conversions between UTF-8 and the units and mirror of `utf16`, over utfcpp.
#pragma once

#include <string>
#include <string_view>

namespace zr::tables {

// Appends the UTF-16 units of NUL-terminated UTF-8 text: code points above U+FFFF become surrogate pairs and every
// malformed sequence becomes U+FFFD. Reads nothing past the NUL.
void decodeUtf8(const char* text, std::u16string& units);
// The same for text of a known length.
void decodeUtf8(std::string_view text, std::u16string& units);
// Appends the units of valid UTF-8 text and answers true; answers false, appending nothing, for malformed text.
// Valid text is exactly the mirror of the units it decodes to.
bool decodeValidUtf8(std::string_view text, std::u16string& units);

// Appends the mirror bytes of units [begin, end): a valid surrogate pair as one 4-byte sequence, a lone surrogate
// as U+FFFD, every other unit as its own 1- to 3-byte sequence.
void encodeUnits(const char16_t* begin, const char16_t* end, std::string& bytes);

inline bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace zr::tables

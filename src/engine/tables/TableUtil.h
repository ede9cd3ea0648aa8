// Text helpers shared by the cells and the table file formats.
#pragma once

#include <string_view>

#include "ColumnType.h"
#include "utf16.h"

namespace TableUtil {

// Replaces every `c` in `text` by `replacement`, left to right; inserted text is not scanned again.
void cellSubstitute(utf16& text, char16_t c, const char16_t* replacement);

// Escapes a cell's text for a table file: entities for & ' " < > and a backslash before a backslash, comma, line
// feed, carriage return or tab.
void xmlEscapeCellText(utf16& text);

// Escapes the text as the inside of a JSON string: quote, backslash and control characters.
void jsonEscape(utf16& text);

// The text that stands for an empty cell of a column of `type` ("0", "False" or empty); empty for a value
// outside ColumnType.
const char16_t* defaultText(ColumnType type);
// The same text in UTF-8.
const char* defaultUtf8Text(ColumnType type);

// Numbers read from text as the C library's strtol (base 10) and strtod read them in the "C" locale: leading
// white space, a sign, then as much of a number as there is (0 when there is none). Out-of-range integers are
// clamped (readInt to 32 bits) instead of being undefined.
long readLong(std::string_view text);
int readInt(std::string_view text);
double readReal(std::string_view text);

}  // namespace TableUtil

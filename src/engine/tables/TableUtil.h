// Text helpers shared by the cells and the table file formats.
#pragma once

#include "ColumnType.h"
#include "utf16.h"

namespace TableUtil {

// Replaces every `c` in `text` by `replacement`, left to right; inserted text is not scanned again.
void cellSubstitute(utf16& text, char16_t c, const char16_t* replacement);

// The text that stands for an empty cell of a column of `type` ("0", "False" or empty); empty for a value
// outside ColumnType.
const char16_t* defaultText(ColumnType type);

}  // namespace TableUtil

#include "TableUtil.h"

#include <string>

namespace TableUtil {

void cellSubstitute(utf16& text, char16_t c, const char16_t* replacement) {
  if (c == 0 || !replacement) return;
  const char16_t* units = text.c_str();
  long length = text.size();
  std::u16string result;
  bool found = false;
  for (long i = 0; i < length; ++i) {
    if (units[i] != c) {
      result += units[i];
      continue;
    }
    found = true;
    result += replacement;
  }
  if (found) text = utf16(result.c_str());
}

const char16_t* defaultText(ColumnType type) {
  static const char16_t* const kTexts[] = {u"", u"", u"0", u"0", u"False", u"0", u"", u""};
  auto index = static_cast<int32_t>(type);
  return index >= 0 && index <= kLastColumnType ? kTexts[index] : u"";
}

}  // namespace TableUtil

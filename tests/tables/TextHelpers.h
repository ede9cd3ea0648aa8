// Small helpers the table tests share to look at texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "utf16.h"

namespace tablestest {

inline std::u16string units(const utf16& text) { return std::u16string(text.c_str()); }
inline std::string mirror(const utf16& text) { return std::string(text.utf8()); }

// A heap copy of exactly the text and its NUL, so that AddressSanitizer sees any read past the end.
inline std::unique_ptr<char[]> exactCopy(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::copy(text.begin(), text.end(), copy.get());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace tablestest

// The dictionary keys and the size of a binary property list, checked on its bytes before libplist reads them:
// libplist keeps a key holding a zero byte (a UTF-16 U+0000 or an ASCII NUL) and then aborts on it in its key
// accessors, and copies an object shared by many references once for each.
#pragma once

#include <string>

namespace zrplatform {

// True when `bytes` are a binary property list (they begin "bplist") whose every dictionary key is a text free of
// zero bytes and whose tree (libplist copies an object for each reference to it) holds at most about a million
// nodes, or are not a binary list at all. False when a key holds a zero byte, the tree is larger, its references
// form a cycle or the list's tables cannot be followed (libplist would refuse such a list anyway).
bool binaryPropertyListKeysAreSafe(const std::string& bytes);

}  // namespace zrplatform

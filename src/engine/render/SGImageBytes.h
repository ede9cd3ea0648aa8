// Numbers stored in image files, read from bytes the caller knows to hold them.
#pragma once

#include <cstdint>

inline uint32_t SGReadLittleEndian16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t SGReadLittleEndian32(const uint8_t* p) {
  return SGReadLittleEndian16(p) | SGReadLittleEndian16(p + 2) << 16;
}
inline uint32_t SGReadBigEndian16(const uint8_t* p) { return uint32_t(p[0]) << 8 | uint32_t(p[1]); }
inline uint32_t SGReadBigEndian32(const uint8_t* p) { return SGReadBigEndian16(p) << 16 | SGReadBigEndian16(p + 2); }

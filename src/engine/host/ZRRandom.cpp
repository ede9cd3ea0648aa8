/*
 * Supplies 32-bit seeds from the system, a replaceable MT19937 per ZRRandom and a
 * rejection-sampling uniform draw shared with object keys. It also chooses between a registered
 * generator and a process-wide one.
 */
#include "ZRRandom.h"

#include <sys/random.h>

#include <bit>
#include <cstdio>

uint32_t zrRandomDeviceWord() {
  uint32_t word = 0;
  if (FILE* device = fopen("/dev/urandom", "rb")) {
    size_t got = fread(&word, sizeof word, 1, device);
    fclose(device);
    if (got == 1) return word;
  }
  if (getrandom(&word, sizeof word, 0) == static_cast<ssize_t>(sizeof word)) return word;
  // Used only when both sources fail: the stack address of the local.
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&word));
}

ZRRandom::ZRRandom() : ZRRandom(zrRandomDeviceWord()) {}

ZRRandom::ZRRandom(uint32_t seed) : m_engine(std::make_unique<std::mt19937>(seed)) {}

void ZRRandom::seed(int32_t value) { m_engine = std::make_unique<std::mt19937>(static_cast<uint32_t>(value)); }

int32_t ZRRandom::draw(int32_t low, int32_t high) { return zrUniformDraw(*m_engine, low, high); }

// E.g. 1..6: range 6, width 3, mask 7, so 6 and 7 are redrawn. A power-of-two range such as 8 gets
// mask 7 and never retries; range 0 means the full 32-bit span and is returned raw.
int32_t zrUniformDraw(std::mt19937& engine, int32_t low, int32_t high) {
  if (low == high) return low;
  uint32_t range = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
  if (range == 0) return static_cast<int32_t>(static_cast<uint32_t>(engine()));
  int width = 32 - std::countl_zero(range);
  if (std::has_single_bit(range)) --width;
  uint32_t mask = width >= 32 ? 0xffffffffu : ((1u << width) - 1u);
  uint32_t value;
  do {
    value = static_cast<uint32_t>(engine()) & mask;
  } while (value >= range);
  return static_cast<int32_t>(static_cast<uint32_t>(low) + value);
}

namespace {
ZRRandom* g_engineRandom = nullptr;
}  // namespace

ZRRandom& zrEngineRandom() {
  if (g_engineRandom) return *g_engineRandom;
  static ZRRandom processRandom;
  return processRandom;
}

void zrSetEngineRandom(ZRRandom* random) { g_engineRandom = random; }

// The engine state's random generator: one MT19937 engine, replaced whenever the scripts set a seed.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

class ZRRandom {
 public:
  ZRRandom();  // seeded from /dev/urandom
  explicit ZRRandom(uint32_t seed);

  void seed(int32_t value);
  // A value drawn uniformly from low to high, both included (see zrUniformDraw).
  int32_t draw(int32_t low, int32_t high);

 private:
  std::unique_ptr<std::mt19937> m_engine;
};

// The engine's uniform draw: masks engine outputs to the width of the range and retries until one fits.
int32_t zrUniformDraw(std::mt19937& engine, int32_t low, int32_t high);

// One 32-bit value from the system's random device.
uint32_t zrRandomDeviceWord();

// The engine's generator for native draws (particles): the generator of the engine state made last and still
// alive, so the scripts' seed reaches it; with no such state, a process-wide one seeded from the device.
// Main thread only.
ZRRandom& zrEngineRandom();
// Makes `random` the engine's generator; null goes back to the process-wide one.
void zrSetEngineRandom(ZRRandom* random);

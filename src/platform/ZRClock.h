// The process clock: real time, or a virtual clock that moves only when the player steps it, so a headless run
// sees the same times on every run. The main queue's delayed work and the engine's date helpers read it.
#pragma once

namespace zrplatform::clock {

// Seconds on a steady clock (its origin is arbitrary); never goes back.
double monotonic();
// Seconds since 1970-01-01 00:00:00 UTC.
double wall();

// Freezes the wall reading where it is and sets the steady one to a fixed origin, the same on every machine; from
// then on both move only through advance(). Called before anything reads the steady clock.
void useVirtual();
// Back to real time.
void useReal();
bool isVirtual();
// Moves the virtual clock forward; nothing on real time.
void advance(double seconds);

}  // namespace zrplatform::clock

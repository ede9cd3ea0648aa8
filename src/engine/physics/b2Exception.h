// The report of a physics-engine precondition that a call did not meet. The engine's own assertions end the
// process, so every call into it is checked first, and a failed check is reported in the engine's assertion
// format while the call is refused.
#pragma once

struct b2Exception {
  const char* expression;
  const char* file;
  unsigned line;

  // Writes "file:line assertion failed expression" and a newline to standard output.
  void Report() const;
};

namespace zr::physics {
// True when `condition` holds; otherwise reports it and gives false.
bool require(bool condition, const char* expression, const char* file, unsigned line);
}  // namespace zr::physics

#define ZR_B2_REQUIRE(condition) ::zr::physics::require((condition), #condition, __FILE_NAME__, __LINE__)

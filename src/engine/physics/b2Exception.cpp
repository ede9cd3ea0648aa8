/*
 * Reports failed preconditions in the engine's assertion format, flushing so the line appears even
 * if the process ends right after.
 */
#include "b2Exception.h"

#include <cstdio>

void b2Exception::Report() const {
  printf("%s:%u assertion failed %s\n", file, line, expression);
  fflush(stdout);
}

namespace zr::physics {

bool require(bool condition, const char* expression, const char* file, unsigned line) {
  if (!condition) b2Exception{expression, file, line}.Report();
  return condition;
}

}  // namespace zr::physics

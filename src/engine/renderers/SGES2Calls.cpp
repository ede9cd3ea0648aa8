/*
 * One table for the process, holding the real GL functions until a test replaces them.
 */
#include "SGES2Calls.h"

SGES2Calls& SGES2GL() {
  static SGES2Calls calls;
  return calls;
}

// The GL entry points whose calls the ES 2.0 render manager saves by caching what it last set or by merging draws,
// and its flushes. Reached through this table so that a test can count them; everything else is called directly.
#pragma once

#include <GLES2/gl2.h>

struct SGES2Calls {
  decltype(&glBindTexture) bindTexture = glBindTexture;
  decltype(&glUniformMatrix4fv) uniformMatrix4fv = glUniformMatrix4fv;
  decltype(&glBlendFunc) blendFunc = glBlendFunc;
  decltype(&glBufferData) bufferData = glBufferData;
  decltype(&glBufferSubData) bufferSubData = glBufferSubData;
  decltype(&glDrawElements) drawElements = glDrawElements;
  decltype(&glFlush) flush = glFlush;
};

// The table in use; a test may replace entries and must put the defaults back (SGES2Calls{}).
SGES2Calls& SGES2GL();

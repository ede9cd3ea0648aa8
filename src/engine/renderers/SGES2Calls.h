// The GL entry points whose calls the ES 2.0 render manager saves by caching what it last set. Reached through
// this table so that a test can count them; everything else is called directly.
#pragma once

#include <GLES2/gl2.h>

struct SGES2Calls {
  decltype(&glBindTexture) bindTexture = glBindTexture;
  decltype(&glVertexAttrib4f) vertexAttrib4f = glVertexAttrib4f;
  decltype(&glUniformMatrix4fv) uniformMatrix4fv = glUniformMatrix4fv;
  decltype(&glVertexAttribPointer) vertexAttribPointer = glVertexAttribPointer;
  decltype(&glEnableVertexAttribArray) enableVertexAttribArray = glEnableVertexAttribArray;
  decltype(&glDisableVertexAttribArray) disableVertexAttribArray = glDisableVertexAttribArray;
  decltype(&glDrawArrays) drawArrays = glDrawArrays;
};

// The table in use; a test may replace entries and must put the defaults back (SGES2Calls{}).
SGES2Calls& SGES2GL();

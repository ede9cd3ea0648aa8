#include "SGBlendMode.h"

#include <GLES2/gl2.h>

void SGSetBlendMode(int mode, bool useSourceAlpha) {
  const GLenum source = useSourceAlpha ? GL_SRC_ALPHA : GL_ONE;
  switch (mode) {
    case SGBlendModeReplace:
      glBlendFunc(GL_ONE, GL_ZERO);
      break;
    case SGBlendModeAdd:
      glBlendFunc(source, GL_ONE);
      break;
    case SGBlendModeScreen:
      glBlendFunc(source, GL_ONE_MINUS_SRC_COLOR);
      break;
    case SGBlendModeMultiply:
      glBlendFunc(GL_ZERO, GL_SRC_COLOR);
      break;
    default:
      glBlendFunc(source, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}

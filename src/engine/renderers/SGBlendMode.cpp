/*
 * Turns SGBlendMode numbers into glBlendFunc factors and sets them. Replace and multiply ignore
 * useSourceAlpha, while the other modes use it to choose their source factor.
 * SGZeroSourceKeepsDestination reads only the destination factor, because each one it accepts
 * leaves the destination unchanged when the source is zero.
 */
#include "SGBlendMode.h"

SGBlendFactors SGBlendFactorsFor(int mode, bool useSourceAlpha) {
  const GLenum source = useSourceAlpha ? GL_SRC_ALPHA : GL_ONE;
  switch (mode) {
    case SGBlendModeReplace: return {GL_ONE, GL_ZERO};
    case SGBlendModeAdd: return {source, GL_ONE};
    case SGBlendModeScreen: return {source, GL_ONE_MINUS_SRC_COLOR};
    case SGBlendModeMultiply: return {GL_ZERO, GL_SRC_COLOR};
    default: return {source, GL_ONE_MINUS_SRC_ALPHA};
  }
}

bool SGZeroSourceKeepsDestination(const SGBlendFactors& factors) {
  return factors.destination == GL_ONE || factors.destination == GL_ONE_MINUS_SRC_ALPHA ||
         factors.destination == GL_ONE_MINUS_SRC_COLOR;
}

void SGSetBlendMode(int mode, bool useSourceAlpha) {
  const SGBlendFactors factors = SGBlendFactorsFor(mode, useSourceAlpha);
  glBlendFunc(factors.source, factors.destination);
}

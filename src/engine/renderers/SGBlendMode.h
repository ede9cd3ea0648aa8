// How a sprite or a particle system is blended over what is already drawn.
#pragma once

#include <GLES2/gl2.h>

enum SGBlendMode : int {
  SGBlendModeNormal = 0,    // over, by the source alpha
  SGBlendModeReplace = 1,   // the source replaces the destination
  SGBlendModeAdd = 2,       // added to the destination
  SGBlendModeScreen = 3,    // added, the destination dimmed by the source colour
  SGBlendModeMultiply = 4,  // the destination multiplied by the source colour
};

// The glBlendFunc factors of a mode.
struct SGBlendFactors {
  GLenum source;
  GLenum destination;
  friend bool operator==(const SGBlendFactors&, const SGBlendFactors&) = default;
};

// The factors for the mode. The source factor is GL_SRC_ALPHA when useSourceAlpha is true, else GL_ONE (for
// premultiplied images and opaque colours); any number outside the enumeration blends as SGBlendModeNormal.
SGBlendFactors SGBlendFactorsFor(int mode, bool useSourceAlpha);

// True when a source of zero leaves the destination as it is under these factors (every mode but replace and
// multiply): a transparent black texel then draws nothing.
bool SGZeroSourceKeepsDestination(const SGBlendFactors& factors);

// Sets glBlendFunc for the mode (SGBlendFactorsFor).
void SGSetBlendMode(int mode, bool useSourceAlpha);

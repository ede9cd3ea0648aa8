// The context checks of the fixed-function render manager. Scenes built before the player's OpenGL ES 2.0 view
// exists keep this manager, and the fixed-function entry points are invalid in that context: the manager draws
// only where the current context is OpenGL ES 1.x.
#pragma once

#include "SGES1Functions.h"

// Called at the start of every outermost render. In an OpenGL ES 1.x context: enables GL_TEXTURE_2D and the
// vertex and texture-coordinate arrays, selects the model-view stack, forgets the colour last sent (the context
// may be new, or something else may have drawn in it) and answers the entry points. Otherwise (no context, another
// API, missing entry points) answers null, logging once for each context it meets.
SGES1Functions* SGES1PrepareCurrentContext();

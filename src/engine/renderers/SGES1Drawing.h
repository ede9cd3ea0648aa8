// The fixed-function drawings of sprites and particle systems, and the colour cache they share.
#pragma once

#include "SGColor.h"
#include "SGES1Functions.h"

class SGSpriteNode;
class SGParticleSystemNode;

// The colour last passed to glColor4f by the fixed-function manager. It starts as GL's own initial current colour
// (1, 1, 1, 1), and holds NaNs while GL's colour is unknown (after a draw with a colour array, in a context not
// drawn in yet), so the next comparison fails and the colour is sent.
extern SGColor SGCurrentColor;

// Sends the colour when it differs from SGCurrentColor.
void SGES1SetColor(SGES1Functions& gl, const SGColor& color);
void SGES1ForgetColor();

// Draws nothing for a sprite that is hidden or has alpha 0 (no GL call at all). Fills a tiled sprite's tile cache.
void SGES1DrawSprite(SGES1Functions& gl, SGSpriteNode& sprite);
// Draws the particles in batches of at most SGES1ParticleBatch, one triangle strip each.
void SGES1DrawParticles(SGES1Functions& gl, SGParticleSystemNode& system);

inline constexpr int SGES1ParticleBatch = 2000;

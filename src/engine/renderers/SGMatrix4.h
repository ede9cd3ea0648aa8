// 4 × 4 matrices in column-major order, as GL takes them, for the ES 2.0 render manager's uniforms.
#pragma once

#include <array>

using SGMatrix4 = std::array<float, 16>;

SGMatrix4 SGMatrixIdentity();
// The identity translated by (x, y).
SGMatrix4 SGMatrixTranslation(float x, float y);
// Rotation by angle degrees counter-clockwise, then translation to (x, y): a sprite's model matrix.
SGMatrix4 SGMatrixModel(float x, float y, float angle);
// The orthographic projection of left x, right x + width, bottom y, top y + height and the two clipping planes,
// multiplied on the right by the rotation of `rotation` degrees about the centre of that area.
SGMatrix4 SGMatrixOrthoRotated(float x, float y, float width, float height, float nearPlane, float farPlane,
                               float rotation);

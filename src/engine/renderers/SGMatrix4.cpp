/*
 * Builds the column-major matrices the ES 2.0 manager uploads: elements 12 and 13 hold the
 * translation, 0, 1, 4 and 5 the two-dimensional rotation. SGMatrixOrthoRotated folds a rotation
 * about the view's centre into the orthographic projection, so one matrix does both.
 */
#include "SGMatrix4.h"

#include "SGDrawHelpers.h"

SGMatrix4 SGMatrixIdentity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

SGMatrix4 SGMatrixTranslation(float x, float y) {
  SGMatrix4 m = SGMatrixIdentity();
  m[12] = x;
  m[13] = y;
  return m;
}

SGMatrix4 SGMatrixModel(float x, float y, float angle) {
  float s = 0.0f, c = 1.0f;
  sincos_d(angle, &s, &c);
  SGMatrix4 m = SGMatrixTranslation(x, y);
  m[0] = c;
  m[1] = s;
  m[4] = -s;
  m[5] = c;
  return m;
}

SGMatrix4 SGMatrixOrthoRotated(float x, float y, float width, float height, float nearPlane, float farPlane,
                               float rotation) {
  float s = 0.0f, c = 1.0f;
  sincos_d(rotation, &s, &c);
  const float cx = x + width / 2.0f;
  const float cy = y + height / 2.0f;
  SGMatrix4 p{};
  p[0] = 2.0f * c / width;
  p[1] = 2.0f * s / height;
  p[4] = -2.0f * s / width;
  p[5] = 2.0f * c / height;
  p[10] = -2.0f / (farPlane - nearPlane);
  // With rotation 0, s is 0 and c is 1, so this reduces to -(2x + width) / width, the usual
  // -(right + left) / (right - left) with left x and right x + width.
  p[12] = (2.0f * (s * cy - (c - 1.0f) * cx) - (2.0f * x + width)) / width;
  p[13] = (2.0f * (-s * cx - (c - 1.0f) * cy) - (2.0f * y + height)) / height;
  p[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  p[15] = 1.0f;
  return p;
}

// Geometry shared by the OpenGL ES 1.1 and 2.0 render managers.
#pragma once

// Sine and cosine of an angle in degrees, reduced modulo 360 and converted to radians in double precision.
void sincos_d(float degrees, float* sine, float* cosine);

inline float interpolate(float a, float b, float t) { return a + (b - a) * t; }

// The four corners of the rectangle of centre (x, y) and half extents (halfWidth, halfHeight), rotated
// counter-clockwise by angle degrees about its centre, as (x, y) pairs in triangle-strip order: top-left,
// top-right, bottom-left, bottom-right. stride is the distance in floats from one vertex to the next (0: packed).
void rotate4(float x, float y, float halfWidth, float halfHeight, float angle, float* out, int stride);

// As rotate4, with the first and last corners written twice (top-left, top-left, top-right, bottom-left,
// bottom-right, bottom-right) so consecutive rectangles join into one strip through degenerate triangles. With
// stride 0 only the four corners are written.
void rotate6(float x, float y, float halfWidth, float halfHeight, float angle, float* out, int stride);

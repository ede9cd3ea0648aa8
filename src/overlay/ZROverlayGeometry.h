// Points, sizes, rectangles and colours of the overlay kit. Lengths are in points (pixels divided by the
// screen's scale) from the top-left corner, y going down; colours are straight (not premultiplied) RGBA, each
// channel 0 to 1.
#pragma once

namespace zroverlay {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  Point center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included on the top and left, excluded on the bottom and right.
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  static constexpr Color white(float alpha = 1.0f) { return {1.0f, 1.0f, 1.0f, alpha}; }
  static constexpr Color black(float alpha = 1.0f) { return {0.0f, 0.0f, 0.0f, alpha}; }
  static constexpr Color grey(float level, float alpha = 1.0f) { return {level, level, level, alpha}; }
  static constexpr Color clear() { return {}; }
  bool isClear() const { return a <= 0.0f; }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace zroverlay

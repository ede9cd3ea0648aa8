#include "PolygonVertices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zr::physics {

namespace {

struct Point {
  double x, y;
  bool operator<(const Point& other) const { return x < other.x || (x == other.x && y < other.y); }
};

// A little beyond the engine's welding distance (half its linear slop), so that the engine welds nothing more.
constexpr double kWeldDistance = 0.5 * b2_linearSlop * 1.01;
// The least sine of a corner's turn: far above single-precision rounding, so the engine sees the same corners.
constexpr double kMinTurn = 1e-4;
// The engine refuses polygons whose area is not above its epsilon; twice that leaves room for its rounding.
constexpr double kMinArea = 2.0 * b2_epsilon;
// Beyond this distance from the origin the engine's products of coordinates would overflow.
constexpr double kMaxCoordinate = 1e15;

double cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether o → a → b turns left by a clear margin.
bool turnsLeft(const Point& o, const Point& a, const Point& b) {
  return cross(o, a, b) > kMinTurn * distance(o, a) * distance(o, b);
}

std::vector<Point> weldedPoints(const b2Vec2* points, int count) {
  std::vector<Point> kept;
  for (int i = 0; i < count; ++i) {
    Point p{points[i].x, points[i].y};
    if (std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate) return {};
    bool distinct =
        std::all_of(kept.begin(), kept.end(), [&](const Point& q) { return distance(p, q) >= kWeldDistance; });
    if (distinct) kept.push_back(p);
  }
  return kept;
}

// The convex hull, counter-clockwise, without nearly straight corners (monotone chain).
std::vector<Point> convexHull(std::vector<Point> points) {
  if (points.size() < 3) return {};
  std::sort(points.begin(), points.end());
  std::vector<Point> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && !turnsLeft(hull[k - 2], hull[k - 1], points[i])) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && !turnsLeft(hull[k - 2], hull[k - 1], points[i])) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);  // the last point repeats the first
  return hull;
}

double area(const std::vector<Point>& polygon) {
  double twice = 0.0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point& a = polygon[i];
    const Point& b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - a.y * b.x;
  }
  return 0.5 * twice;
}

}  // namespace

void setPolygonVertices(b2PolygonShape& shape, const b2Vec2* points, int count) {
  std::vector<Point> hull = convexHull(weldedPoints(points, std::clamp(count, 0, int(b2_maxPolygonVertices))));
  if (hull.size() < 3 || !(area(hull) > kMinArea)) {
    shape.SetAsBox(1.0f, 1.0f);
    return;
  }
  b2Vec2 vertices[b2_maxPolygonVertices];
  for (size_t i = 0; i < hull.size(); ++i)
    vertices[i].Set(static_cast<float>(hull[i].x), static_cast<float>(hull[i].y));
  shape.Set(vertices, static_cast<int32>(hull.size()));
}

}  // namespace zr::physics

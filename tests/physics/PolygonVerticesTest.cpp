// Polygons from script vertices: the engine is only given hulls it accepts, and degenerate input gives the
// 2 × 2 m box.
#include <vector>

#include "PhysicsTestSupport.h"
#include "PolygonVertices.h"

namespace zrtest {
namespace {

// One case for setPolygonVertices: the points and the count passed with them (which may disagree),
// and the vertex count the shape must end with, where 0 stands for the fallback box rather than an
// empty polygon.
struct HullCase {
  const char* name;
  std::vector<b2Vec2> points;
  int count;     // vertices given
  int expected;  // polygon vertices, or 0 for the fallback box
};

// The fallback box has half extents of 1 m, so its count is 4, vertex 0 is the corner (-1, -1) and
// vertex 2 is the opposite corner (1, 1); checking those two corners is enough to tell it from any
// hull built from the cases' points.
bool isFallbackBox(const b2PolygonShape& shape) {
  return shape.m_count == 4 && shape.m_vertices[2].x == 1.0f && shape.m_vertices[2].y == 1.0f &&
         shape.m_vertices[0].x == -1.0f && shape.m_vertices[0].y == -1.0f;
}

TEST(PolygonVerticesTest, GivesTheEngineOnlyHullsItAccepts) {
  const std::vector<b2Vec2> octagon = {{1, 0},  {0.7f, 0.7f},   {0, 1},  {-0.7f, 0.7f},
                                       {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}};
  // The ninth point (5, 5) lies far outside the octagon; if it were read, the hull would lose the
  // octagon corners near it and have fewer than 8 vertices, so an 8 shows the count was cut to the
  // first eight.
  std::vector<b2Vec2> nine = octagon;
  nine.push_back({5, 5});
  const HullCase cases[] = {
      {"none", {}, 0, 0},
      {"two", {{0, 0}, {1, 0}}, 2, 0},
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, 3, 3},
      {"count below the points", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 3, 3},
      {"negative count", {{0, 0}, {1, 0}, {0, 1}}, -4, 0},
      {"only the first eight count", nine, 9, 8},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 4, 0},
      {"welded", {{0, 0}, {0.001f, 0}, {0, 0.001f}, {0.001f, 0.001f}}, 4, 0},
      {"duplicate and edge midpoint", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0, 1}}, 6, 4},
      {"nearly straight corner", {{0, 0}, {0.5f, 1e-6f}, {1, 0}, {1, 1}, {0, 1}}, 5, 4},
      {"inner point", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, 5, 4},
      {"clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 4, 4},
      {"too little area", {{0, 0}, {0.006f, 0}, {0.003f, 0.00005f}}, 3, 0},
      {"beyond the engine's range", {{0, 0}, {1e16f, 0}, {0, 1e16f}}, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b2PolygonShape shape;
    // The count is passed apart from the points so that a count below the points and a negative
    // count are exercised; for "none" the empty vector's data() may be null.
    zr::physics::setPolygonVertices(shape, c.points.data(), c.count);
    if (c.expected == 0) {
      EXPECT_TRUE(isFallbackBox(shape));
    } else {
      EXPECT_EQ(shape.m_count, c.expected);
      // Validate checks that the accepted hull is convex and usable, not just that its count
      // matches.
      EXPECT_TRUE(shape.Validate());
    }
  }
}

class VertexArrayTest : public PhysicsTest {};

// Script coordinates are pixels at 50 px per metre, so the three in-range writes give at most 1 m.
// Writes at -1, 3 and 2^31 fall outside the array of 3, and the NaN write at index 1 is dropped,
// leaving (50, 0) there; a count of 10 is cut to the array's 3.
TEST_F(VertexArrayTest, IndicesOutsideTheArrayAreIgnored) {
  run(R"(
    array = P.VertexArray.new(3)
    array:addVertex(0, 0, 0)
    array:addVertex(1, 50, 0)
    array:addVertex(2, 0, 50)
    array:addVertex(-1, 500, 500)
    array:addVertex(3, 500, 500)
    array:addVertex(2^31, 500, 500)
    array:addVertex(1, 0 / 0, 0)
    shape = P.PolygonShape.new()
    shape:setVertexes(10, array)
    unset = P.PolygonShape.new()
    unset:setVertexes(3, P.VertexArray.new(3))
    empty = P.PolygonShape.new()
    empty:setVertexes(3, P.VertexArray.new(-5))
  )");
  b2PolygonShape* shape = polygon("shape");
  ASSERT_EQ(shape->m_count, 3);
  // Both maxima start at 0, which is the smallest coordinate any accepted vertex has here.
  float maxX = 0, maxY = 0;
  for (int i = 0; i < 3; ++i) {
    maxX = std::max(maxX, shape->m_vertices[i].x);
    maxY = std::max(maxY, shape->m_vertices[i].y);
  }
  // A maximum of exactly 1 m shows that none of the 500 px writes, which would give 10 m, reached
  // the array.
  EXPECT_FLOAT_EQ(maxX, 1.0f);
  EXPECT_FLOAT_EQ(maxY, 1.0f);
  // A fresh array's three vertices are all (0, 0), which is degenerate, so the fallback box is
  // used; an array made with size -5 gives the same box.
  EXPECT_TRUE(isFallbackBox(*polygon("unset")));  // vertices start at zero
  EXPECT_TRUE(isFallbackBox(*polygon("empty")));
}

}  // namespace
}  // namespace zrtest

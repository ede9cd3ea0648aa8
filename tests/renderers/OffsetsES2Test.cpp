// Replicated and wrapped spaces under the ES 2.0 render manager: the offset lists their managers are handed, the
// quads drawn at them, and particle systems drawn as quads with the rest.
#include <gtest/gtest.h>

#include <cmath>

#include "ES2Stage.h"
#include "SGParticleSystemNode.h"
#include "SGRenderManagerES2.h"
#include "SGReplicatorNode.h"
#include "SGWrapNode.h"

namespace {

using zrtest::CallCounter;
using zrtest::ES2Stage;
using zrtest::Pixel;

class OffsetsES2 : public zrtest::ES2Test {};

const std::vector<SGOffset>& offsetsOf(SGSpace& space) {
  return dynamic_cast<SGRenderManagerES2&>(space.renderManager()).offsets();
}

void expectOffsets(const std::vector<SGOffset>& actual, const std::vector<SGOffset>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f) << "offset " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << "offset " << i;
  }
}

TEST_F(OffsetsES2, AReplicatorHandsItsManagerOneOffsetPerCopyAlongItsAngle) {
  struct Case {
    int copies;
    float spacing, angle;
    std::vector<SGOffset> expected;
  };
  const float c30 = std::cos(static_cast<float>(M_PI) / 6.0f) * 7.0f, s30 = 3.5f;
  const Case cases[] = {
      {3, 10, 90, {{0.5f, 0.5f}, {0.5f, 10.5f}, {0.5f, 20.5f}}},
      {3, 7, 30, {{0.5f, 0.5f}, {0.5f + c30, 0.5f + s30}, {0.5f + 2 * c30, 0.5f + 2 * s30}}},
      {1, 10, 0, {{0.5f, 0.5f}}},
  };
  for (const Case& c : cases) {
    ES2Stage stage;
    auto* replicator = static_cast<SGReplicatorNode*>(stage.space().createNode(SGReplicatorNodeClass));
    replicator->copies.setValue(c.copies);
    replicator->spacing.setValue(c.spacing);
    replicator->angle.setValue(c.angle);
    stage.render();
    SCOPED_TRACE(c.angle);
    expectOffsets(offsetsOf(*replicator), c.expected);
  }
}

TEST_F(OffsetsES2, ReplicatedNodesAreDrawnOncePerCopyAndNotAtAllBelowOneCopy) {
  for (int copies : {3, 0, -2}) {
    ES2Stage stage;
    auto* replicator = static_cast<SGReplicatorNode*>(stage.space().createNode(SGReplicatorNodeClass));
    replicator->copies.setValue(copies);
    replicator->spacing.setValue(10);
    replicator->angle.setValue(90);
    stage.sprite(10, 10, 4, 4, SGColor{1, 0, 0, 1}, replicator);
    CallCounter counter;
    stage.render();
    const Pixel red{255, 0, 0, 255}, none{0, 0, 0, 0};
    // One quad a copy, in one draw.
    const std::vector<GLsizei> draws = copies > 0 ? std::vector<GLsizei>{copies} : std::vector<GLsizei>{};
    EXPECT_EQ(counter.counts().draws, draws) << copies;
    for (int copy = 0; copy < 4; ++copy) {
      EXPECT_EQ(stage.at(10, 10 + 10 * copy), copy < copies ? red : none) << copies << " copies, copy " << copy;
    }
  }
}

TEST_F(OffsetsES2, AWrapAddsAShiftedCopyPerWrappedAxisAndOneForBoth) {
  struct Case {
    float x, y;
    bool wrapX, wrapY;
    std::vector<SGOffset> expected;
  };
  // Wrap size 48 × 40: a position from half of it on is copied back, anything before forward.
  const Case cases[] = {
      {30, 0, true, false, {{0.5f, 0.5f}, {-47.5f, 0.5f}}},
      {10, 0, true, false, {{0.5f, 0.5f}, {48.5f, 0.5f}}},
      {0, 20, false, true, {{0.5f, 0.5f}, {0.5f, -39.5f}}},
      {24, 5, true, true, {{0.5f, 0.5f}, {-47.5f, 0.5f}, {0.5f, 40.5f}, {-47.5f, 40.5f}}},
      {24, 5, false, false, {{0.5f, 0.5f}}},
  };
  for (const Case& c : cases) {
    ES2Stage stage;
    auto* wrap = static_cast<SGWrapNode*>(stage.space().createNode(SGWrapNodeClass));
    wrap->x.setValue(c.x);
    wrap->y.setValue(c.y);
    wrap->wrapX.setValue(c.wrapX);
    wrap->wrapY.setValue(c.wrapY);
    wrap->wrapWidth.setValue(48);
    wrap->wrapHeight.setValue(40);
    stage.sprite(10, 10, 4, 4, SGColor{1, 0, 0, 1}, wrap);
    CallCounter counter;
    stage.render();
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.wrapX << c.wrapY);
    expectOffsets(offsetsOf(*wrap), c.expected);
    EXPECT_EQ(counter.counts().draws, std::vector<GLsizei>{static_cast<GLsizei>(c.expected.size())});
  }
}

TEST_F(OffsetsES2, OffsetListsMultiplyThroughNestedSpacesAndFollowChangedInputs) {
  ES2Stage stage;
  auto* wrap = static_cast<SGWrapNode*>(stage.space().createNode(SGWrapNodeClass));
  wrap->wrapX.setValue(true);
  wrap->wrapWidth.setValue(40);
  auto* replicator = static_cast<SGReplicatorNode*>(wrap->createNode(SGReplicatorNodeClass));
  replicator->copies.setValue(2);
  replicator->spacing.setValue(5);
  stage.render();
  expectOffsets(offsetsOf(*replicator), {{0.5f, 0.5f}, {40.5f, 0.5f}, {5.5f, 0.5f}, {45.5f, 0.5f}});

  // The wrap moves past half its width: its copy goes the other way, and the replicator follows on the same frame.
  wrap->x.setValue(30);
  stage.render();
  expectOffsets(offsetsOf(*replicator), {{0.5f, 0.5f}, {-39.5f, 0.5f}, {5.5f, 0.5f}, {-34.5f, 0.5f}});
}

// Each live particle is a quad, at each offset, batched like sprites: as many particles as 16-bit indices reach go
// in one draw, with the sprites around them when texture and blend are the same.
TEST_F(OffsetsES2, ParticlesAreQuadsDrawnWithTheirNeighboursInAsFewDrawsAsIndicesAllow) {
  struct Case {
    int particles;
    int copies;
    bool sprites;  // an untextured sprite before and after the system, blended alike
    std::vector<GLsizei> draws;
  };
  const Case cases[] = {{5001, 1, false, {5001}}, {20000, 1, false, {16384, 3616}}, {3, 2, true, {2 + 6 + 2}},
                        {0, 1, false, {}}};
  for (const Case& c : cases) {
    ES2Stage stage;
    auto* replicator = static_cast<SGReplicatorNode*>(stage.space().createNode(SGReplicatorNodeClass));
    replicator->copies.setValue(c.copies);
    replicator->spacing.setValue(10);
    if (c.sprites) stage.sprite(5, 5, 2, 2, SGColor{1, 1, 1, 1}, replicator);
    auto* system = static_cast<SGParticleSystemNode*>(replicator->createNode(SGParticleSystemNodeClass));
    if (c.sprites) stage.sprite(9, 5, 2, 2, SGColor{1, 1, 1, 1}, replicator);
    system->numParticles.setValue(c.particles);
    system->lifetime.setValue(10.0f);
    system->spawnParticles.setValue(true);
    // Born on the first frame (at 0.5), every particle lives through the second.
    system->time.setValue(0.5f);
    stage.render();
    system->time.setValue(1.0f);
    CallCounter counter;
    stage.render();
    EXPECT_EQ(counter.counts().draws, c.draws) << c.particles;
  }
}

}  // namespace

// A space whose nodes are drawn again shifted by the wrap width and height, so that content leaving one edge
// shows at the other. x and y decide the side: a position at least half the wrap size away from 0 is copied
// back by the wrap size, anything nearer is copied forward. In every other respect it is a space.
#pragma once

#include "SGPorts.h"
#include "SGSpace.h"

class SGWrapNode : public SGSpace {
 public:
  explicit SGWrapNode(SGSpace* parent);

  SGPort* portForID(SGPortID id) override;
  // The parent's render manager draws this space itself, once in place and once per shifted copy, through
  // renderContents(); drawing it as an ordinary node only marks it clean.
  void render() override { setDirty(false); }

  SGNumberPort x;            // decides the side of the horizontal copy (0)
  SGNumberPort y;            // decides the side of the vertical copy (0)
  SGBooleanPort wrapX;       // draw a horizontally shifted copy (false)
  SGBooleanPort wrapY;       // draw a vertically shifted copy (false)
  SGNumberPort wrapWidth;    // horizontal shift (0)
  SGNumberPort wrapHeight;   // vertical shift (0)
};

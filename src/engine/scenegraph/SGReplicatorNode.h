// A space whose nodes are drawn `copies` times along a line: each copy one `spacing` further than the last, in
// the direction `angle` (degrees). In every other respect it is a space: children, render nodes, its own render
// manager and its parent's asset and sound managers.
#pragma once

#include "SGPorts.h"
#include "SGSpace.h"

class SGReplicatorNode : public SGSpace {
 public:
  explicit SGReplicatorNode(SGSpace* parent);

  SGPort* portForID(SGPortID id) override;
  // The parent's render manager draws this space itself, once per copy, through renderContents(); drawing it as
  // an ordinary node only marks it clean.
  void render() override { setDirty(false); }

  SGNumberPort angle;     // direction of the line of copies, in degrees (0)
  SGNumberPort spacing;   // distance from one copy to the next (0)
  SGIntegerPort copies;   // times the nodes are drawn (1); below 1 nothing is drawn
};

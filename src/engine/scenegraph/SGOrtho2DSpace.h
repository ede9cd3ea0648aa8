// A space seen through an orthographic camera: the render managers read its ports when they draw it.
#pragma once

#include "SGPorts.h"
#include "SGSpace.h"

class SGOrtho2DSpace : public SGSpace {
 public:
  SGOrtho2DSpace(SoundManager* soundManager, ZREngineAssetManager* assetManager);
  SGPort* portForID(SGPortID id) override;
  void willRender() override {}
  void didRender() override {}

  SGNumberPort x;       // left edge of the visible area
  SGNumberPort y;       // bottom edge
  SGNumberPort width;
  SGNumberPort height;
  SGNumberPort near;    // clipping planes
  SGNumberPort far;
  SGNumberPort viewRotation;   // kept for the scripts; not drawn
  SGNumberPort modelRotation;  // degrees about the centre of the visible area
};

// Renders text into a texture and offers it, with its size, as an image a sprite can show. The node owns the
// texture of the image it offers: a new rendering, a full image reload by the asset manager and the node's end
// each delete it.
#pragma once

#include <string>

#include "SGPorts.h"
#include "ZRAssetLoaders.h"
#include "ZRTextImage.h"

class ZREngineAssetManager;

class SGStringToImageNode : public SGNode, public ZRTextImageLoader {
 public:
  // What renders the text: ZRImageFromString, or a stand-in with the same contract.
  using TextRenderer = SGImage (*)(const std::string& text, const std::string& fontName, float fontSize,
                                   ZRTextAlignment alignment, bool useDesiredSize, float desiredWidth,
                                   float desiredHeight);

  // Registers with `assetManager` (not owned; may be null) so that reloading every image renders the text again.
  explicit SGStringToImageNode(ZREngineAssetManager* assetManager, TextRenderer render = ZRImageFromString);
  ~SGStringToImageNode() override;

  // Renders again, whether or not an input changed (the scripts' "compute"); readers of the image see the new one
  // at their next computation.
  void compute() override;
  SGPort* portForID(SGPortID id) override;

  // ZRTextImageLoader: drops the rendered image (deleting its texture), so the next read renders it again.
  void nullifyHandle() override;
  void assetManagerDeleted() override { m_assetManager = nullptr; }

  SGImagePort image;
  SGNumberPort width;
  SGNumberPort height;
  SGStringPort text;
  SGStringPort font;
  SGNumberPort fontSize;
  SGIntegerPort alignment;
  SGBooleanPort wrap;
  SGNumberPort wrapWidth;
  SGNumberPort wrapHeight;

 protected:
  // A reader pulled an output: that reader gets the new image, and the change of an input has marked the others.
  void computeWhenPulled() override { render(); }

 private:
  // Replaces the offered image with a rendering of the current inputs.
  void render();
  // Deletes the texture the node owns, if any.
  void freeTexture();
  // Stores the image and its size in the outputs without marking; answers whether the size changed.
  bool offer(const SGImage& rendered);

  ZREngineAssetManager* m_assetManager;
  TextRenderer m_render;
  bool m_ownsTexture = false;
};

// What the asset manager asks of the scene nodes that load through it. The image loader, the text-image node and
// the sound loader implement these, register themselves with addImageLoader / addSoundLoader when they are built
// and remove themselves when they are destroyed. The manager never owns them.
#pragma once

#include <string>

// Notices common to every loader.
class ZRAssetManagerClient {
 public:
  // The manager is being deleted while the node is still registered: the node forgets its manager (and must not
  // call it again, not even to remove itself) and loads nothing from then on.
  virtual void assetManagerDeleted() = 0;

 protected:
  ~ZRAssetManagerClient() = default;
};

// An image loader node.
class ZRImageLoader : public ZRAssetManagerClient {
 public:
  // The current text of the node's name port.
  virtual std::string assetName() const = 0;
  // The image of the node's name was unloaded (or all images were): mark the asset port dirty, then delete the
  // image handle, so the node asks for its image again when next computed.
  virtual void nullifyHandle() = 0;

 protected:
  ~ZRImageLoader() = default;
};

// A node that renders text into an image (told only when every image is reloaded).
class ZRTextImageLoader : public ZRAssetManagerClient {
 public:
  // Clear the rendered image, so the node renders it again when next computed.
  virtual void nullifyHandle() = 0;

 protected:
  ~ZRTextImageLoader() = default;
};

// A sound loader node.
class ZRSoundLoader : public ZRAssetManagerClient {
 public:
  // The current text of the node's name port.
  virtual std::string assetName() const = 0;
  // The sound of the node's name was unloaded: mark the asset port dirty and drop the node's own reference to
  // the sound.
  virtual void nullifySound() = 0;

 protected:
  ~ZRSoundLoader() = default;
};

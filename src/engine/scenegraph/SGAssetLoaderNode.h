// The base of the nodes that turn an asset name into an image or a sound through the asset manager. The manager is
// not owned: the scripts may delete it while the node lives, and the node then loads nothing.
#pragma once

#include "SGPorts.h"
#include "ZRLiveRef.h"

class ZREngineAssetManager;

class SGAssetLoaderNode : public SGNode {
 public:
  // The asset manager, or null once it has been deleted (or when the node was made without one).
  ZREngineAssetManager* assetManager() const { return m_assetManager.get(); }

  // The asset name; the subclasses add it as their input "name".
  SGStringPort name;

 protected:
  explicit SGAssetLoaderNode(ZREngineAssetManager* assetManager);
  // The stored text of the name port, read without computing this node (a manager walking its loaders must not
  // set off a load from inside an unload).
  std::string currentName() const;
  // The loaders' two ports: `asset` (output) and the name.
  SGPort* loaderPortForID(SGPortID id, SGPort& asset);
  // The manager told us it is going away: never reach it again.
  void forgetAssetManager() { m_assetManager = {}; }

 private:
  ZRLiveRef<ZREngineAssetManager> m_assetManager;
};

// What draws a space's (or a scene's) render nodes. Every space and every scene owns one, chosen when it is built
// (SGCreateRenderManager); the space registers its render nodes with it, asks it to sort them by layer and has
// it draw them.
#pragma once

class SGRenderNode;

class IRenderManager {
 public:
  virtual ~IRenderManager() = default;
  // Appends the node to the drawing list (not owned).
  virtual void registerNode(SGRenderNode* node) = 0;
  // Removes the node's first occurrence, keeping the order of the rest.
  virtual void unregisterNode(SGRenderNode* node) = 0;
  virtual void unregisterAllNodes() = 0;
  // Sorts the list by ascending layer (unstable), then sorts every space in it, so a whole subtree is sorted.
  virtual void sortNodes() = 0;
  // Draws the list in order; a space is drawn by its own render().
  virtual void render() = 0;
  // Forgets any GL state the manager caches.
  virtual void clearCachedState() = 0;
};

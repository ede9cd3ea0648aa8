// The OpenGL ES 2.0 render manager: one process-wide shader program that multiplies a texture sample by a colour
// (and a second for runs of opaque white, SGES2UntintedProgram.h),
// process-wide caches of the GL state it has set (so unchanged state is not sent again), and, instead of
// redrawing replicated and wrapped spaces, a list of translation offsets that every draw is repeated at. Its
// drawings are quads placed on the processor (rotation, position and offset), collected in one process-wide batch
// (SGES2QuadBatch.h) and sent as one draw per run of quads sharing texture and blend function.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <vector>

#include "IRenderManager.h"
#include "SGColor.h"
#include "SGES2QuadBatch.h"
#include "SGES2UntintedProgram.h"
#include "SGMatrix4.h"

class SGNode;
class SGOrtho2DSpace;
class SGParticleSystemNode;
class SGReplicatorNode;
class SGSpace;
class SGSpriteNode;
class SGWrapNode;
struct SGSpriteDrawState;
struct SGTextureRect;

// One translation every draw of a manager is repeated at.
struct SGOffset {
  float x;
  float y;

  friend bool operator==(const SGOffset&, const SGOffset&) = default;
};

class SGRenderManagerES2 : public IRenderManager {
 public:
  SGRenderManagerES2();
  ~SGRenderManagerES2() override = default;

  void registerNode(SGRenderNode* node) override;
  void unregisterNode(SGRenderNode* node) override;
  void unregisterAllNodes() override { _nodes.clear(); }
  void sortNodes() override;
  // Draws the list in order, then clears the offsets-changed flag. The outermost render (the scene's) sends what
  // is still batched before it returns.
  void render() override;
  // Makes the constant colour count as white again; nothing else.
  void clearCachedState() override;

  // Builds the shared program (once), looks its uniforms up, resets the state caches and makes the white texture
  // and the batch's buffer objects.
  static void setUpGL();
  // Deletes the shared program, its shaders, the white texture and the batch's buffer objects.
  static void tearDownGL();
  // An image deleted its texture: a later texture with the same name must be bound again.
  static void textureDeleted(GLuint texture);
  // Something outside this manager bound a texture (an upload): the bound texture is no longer known.
  static void textureBindingChanged();

  static const char* const _vertexShaderCode;
  static const char* const _fragmentShaderCode;

  // The offsets this manager draws at, and whether a parent handed them since the last render.
  const std::vector<SGOffset>& offsets() const { return _offsets; }
  bool offsetsChanged() const { return _offsetsChanged; }
  void setOffsets(const std::vector<SGOffset>& offsets);

  // What the process-wide caches hold.
  static GLint vertexShader() { return _vertexShader; }
  static GLuint program() { return static_cast<GLuint>(_program); }
  static GLuint whiteTexture() { return _whiteTexture; }
  static GLuint currentTexture() { return _currentTexture; }
  static const SGES2UntintedProgram& untintedProgram() { return _untinted; }

 private:
  // What a node's drawing was last computed from, and the projection made from it for an orthographic space.
  struct cache_t {
    bool valid = false;  // a cleared cache matches no input
    std::array<double, 7> inputs{};
    SGMatrix4 projection{};
  };
  struct nodeItem_t {
    SGRenderNode* node;
    cache_t cache;
    static bool compare(const nodeItem_t& a, const nodeItem_t& b);
  };

  static bool buildProgram();
  static void bindTexture(GLuint texture);
  // Makes current the program a run of quads is drawn with (the batch's choice): the untinted one, given the
  // shared program's projection, when the run is all opaque white and that program exists; else the shared one.
  static void useProgramFor(bool tinted);
  static void setUniform(GLint location, const SGMatrix4& matrix, SGMatrix4& copy);
  // Stores `inputs` in the cache and answers true when they differ from what it held.
  static bool updateCache(cache_t& cache, const std::array<double, 7>& inputs);
  // Sends the batched quads (before anything else the frame needs drawn first: a clear, another projection) and
  // leaves the shared program current, whose uniforms the manager sets.
  static void sendBatch();

  // Adds `quads` quads at each of the manager's offsets in turn: four corners each (x, y, s, t; 16 floats a quad)
  // in strip or tile order around (0, 0), turned by the sine and cosine and moved to (x, y), in one colour.
  void addQuads(GLuint texture, SGBlendFactors blend, SGES2QuadBatch::Order order, const float* corners, int quads,
                float x, float y, float sine, float cosine, const SGColor& color);
  void renderNode(nodeItem_t& item);
  void renderOrtho(SGOrtho2DSpace& space, cache_t& cache);
  void renderReplicator(SGReplicatorNode& node, cache_t& cache);
  void renderWrap(SGWrapNode& node, cache_t& cache);
  // Gives the space's own ES 2.0 manager (if it has one) an offset list.
  void handOffsets(SGSpace& space, const std::vector<SGOffset>& offsets);
  void renderSprite(SGSpriteNode& node);
  // A sprite's strip of the given half size and texture rectangle.
  void addSpriteQuads(const SGSpriteDrawState& params, GLuint texture, SGBlendFactors blend, float halfWidth,
                      float halfHeight, const SGTextureRect& rect);
  void renderTiledSprite(SGSpriteNode& node, const SGSpriteDrawState& params, SGBlendFactors blend);
  void renderParticleSystem(SGParticleSystemNode& node);

  std::vector<nodeItem_t> _nodes;
  std::vector<SGOffset> _offsets;
  bool _offsetsChanged = true;

  static GLint _vertexShader, _fragmentShader, _program;
  static GLint _uMvpMatrixLoc, _uSpaceTransMatrixLoc, _uModelMatrixLoc, _uTextureLoc;
  static SGMatrix4 _uMvpMatrix, _uSpaceTransMatrix, _uModelMatrix;
  static GLuint _whiteTexture, _currentTexture;
  // The constant colour attribute as last set; sprites no longer use it (their colour travels in the vertices),
  // but clearCachedState keeps its meaning.
  static SGColor _currentColor;
  static SGES2QuadBatch _batch;
  static SGES2UntintedProgram _untinted;
  static bool _untintedCurrent;
  // Whether GL blends, as read when the outermost render began: a quad is trimmed to its image's visible part only
  // over blending that leaves the destination under a clear texel.
  static bool _blending;
  // Room for the quads of one tiled sprite (corners) or of one batch of particles (vertices) before they are added
  // at each offset.
  static std::vector<float> _tileCorners;
  static std::vector<SGQuadVertex> _particleVertices;
  // How many render() calls are under way: the outermost one sends the batch at its end.
  static int _renderDepth;
};

// The shell's entry points.
extern "C" {
void SGRenderManagerES2_setUpGL();
void SGRenderManagerES2_tearDownGL();
// True when the shared vertex shader exists in the current context.
bool SGRenderManagerES2_isContextValid();
}

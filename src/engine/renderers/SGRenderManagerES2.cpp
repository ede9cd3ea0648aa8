/*
 * Draws a render-node list with OpenGL ES 2.0 through one shared shader program and one shared
 * quad batch. setUpGL builds the program and the white texture, and resets every state cache for
 * the current context; the constructor calls it when no program exists, and tearDownGL forgets
 * everything after a context is lost. render sorts nothing: it walks the list sortNodes left,
 * picks a drawing path by each node's class, and turns sprites and particles into quads in _batch.
 * The outermost render sends the batch at its end. Clears, projection changes and texture
 * deletions send it earlier so that drawing order is kept.
 */
#include "SGRenderManagerES2.h"

#include <algorithm>

#include "SGClearNode.h"
#include "SGES2Calls.h"
#include "SGES2Shaders.h"
#include "SGOrtho2DSpace.h"
#include "SGParticleSystemNode.h"
#include "SGReplicatorNode.h"
#include "SGRendererSwitch.h"
#include "SGSpriteNode.h"
#include "SGTextureUpload.h"
#include "SGWrapNode.h"

// The position goes through three matrices, but render keeps the space and model matrices at the
// identity, so only u_mvpMatrix, the projection, changes anything. Colour and texture coordinate
// pass through unchanged.
const char* const SGRenderManagerES2::_vertexShaderCode = R"(precision highp float;
uniform mat4 u_mvpMatrix;
uniform mat4 u_spaceTransMatrix;
uniform mat4 u_modelMatrix;
attribute vec4 a_position;
attribute mediump vec2 a_texCoord;
attribute lowp vec4 a_color;
varying mediump vec2 v_texCoord;
varying lowp vec4 v_color;
void main() {
  v_color = a_color;
  v_texCoord = a_texCoord;
  gl_Position = u_mvpMatrix * u_spaceTransMatrix * u_modelMatrix * a_position;
}
)";

// The texel is multiplied by the vertex colour; untextured quads sample the 1×1 white texture, so
// only their colour shows.
const char* const SGRenderManagerES2::_fragmentShaderCode = R"(precision mediump float;
uniform lowp sampler2D u_texture;
varying vec2 v_texCoord;
varying lowp vec4 v_color;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// -2 marks a shader or program that does not exist: it is the starting value and the value each
// compile and link step is checked against.
GLint SGRenderManagerES2::_vertexShader = -2;
GLint SGRenderManagerES2::_fragmentShader = -2;
GLint SGRenderManagerES2::_program = -2;
// -1 is the location GL gives a uniform it cannot find, and GL ignores uniform calls made with it.
GLint SGRenderManagerES2::_uMvpMatrixLoc = -1;
GLint SGRenderManagerES2::_uSpaceTransMatrixLoc = -1;
GLint SGRenderManagerES2::_uModelMatrixLoc = -1;
GLint SGRenderManagerES2::_uTextureLoc = -1;
// The last value sent for each matrix uniform, which setUniform compares against to skip uploads
// that would change nothing.
SGMatrix4 SGRenderManagerES2::_uMvpMatrix = SGMatrixIdentity();
SGMatrix4 SGRenderManagerES2::_uSpaceTransMatrix = SGMatrixIdentity();
SGMatrix4 SGRenderManagerES2::_uModelMatrix = SGMatrixIdentity();
GLuint SGRenderManagerES2::_whiteTexture = 0;
GLuint SGRenderManagerES2::_currentTexture = 0;
SGColor SGRenderManagerES2::_currentColor{1.0f, 1.0f, 1.0f, 1.0f};
// The batch calls back into bindTexture and useProgramFor when it draws a run, so those two caches
// also cover the batch's own binds.
SGES2QuadBatch SGRenderManagerES2::_batch(SGRenderManagerES2::bindTexture, SGRenderManagerES2::useProgramFor);
SGES2UntintedProgram SGRenderManagerES2::_untinted;
bool SGRenderManagerES2::_untintedCurrent = false;
bool SGRenderManagerES2::_blending = false;
int SGRenderManagerES2::_renderDepth = 0;
std::vector<float> SGRenderManagerES2::_tileCorners;
std::vector<SGQuadVertex> SGRenderManagerES2::_particleVertices;


// ---- Shared GL objects

bool SGRenderManagerES2::buildProgram() {
  // Vertex shader, fragment shader, then link. The first failure returns and leaves the later
  // names at -2.
  _vertexShader = SGCompileShader(GL_VERTEX_SHADER, _vertexShaderCode, "vertex shader creation failed",
                                  "Error compiling vertex shader");
  if (_vertexShader == -2) return false;
  _fragmentShader = SGCompileShader(GL_FRAGMENT_SHADER, _fragmentShaderCode, "fragment shader creation failed",
                                    "Error compiling fragment shader");
  if (_fragmentShader == -2) return false;
  _program = SGLinkProgram(static_cast<GLuint>(_vertexShader), static_cast<GLuint>(_fragmentShader));
  if (_program == -2) return false;
  // glUniform* calls act on the current program, so setUpGL's uniform set-up right after this
  // depends on this call.
  glUseProgram(static_cast<GLuint>(_program));
  return true;
}

void SGRenderManagerES2::setUpGL() {
  SGSetTextureDeletedHandler(textureDeleted);
  SGSetTextureBindingChangedHandler(textureBindingChanged);
  if (_vertexShader == -2 && !buildProgram()) return;
  if (_program == -2) return;  // an earlier build failed part way; only a tear-down starts it again
  const GLuint program = static_cast<GLuint>(_program);
  _uMvpMatrixLoc = glGetUniformLocation(program, "u_mvpMatrix");
  _uSpaceTransMatrixLoc = glGetUniformLocation(program, "u_spaceTransMatrix");
  _uModelMatrixLoc = glGetUniformLocation(program, "u_modelMatrix");
  _uTextureLoc = glGetUniformLocation(program, "u_texture");
  // Both are the identity and stay so, because quads arrive already placed.
  _uSpaceTransMatrix = _uModelMatrix = SGMatrixIdentity();
  glUniformMatrix4fv(_uSpaceTransMatrixLoc, 1, GL_FALSE, _uSpaceTransMatrix.data());
  glUniformMatrix4fv(_uModelMatrixLoc, 1, GL_FALSE, _uModelMatrix.data());
  // The sampler reads texture unit 0.
  glUniform1i(_uTextureLoc, 0);
  // These constant values apply whenever an attribute array is disabled: white colour and texture
  // coordinate (0, 0).
  glVertexAttrib4f(SGES2Color, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib2f(SGES2TexCoord, 0.0f, 0.0f);

  // Arrays are on only while the batch draws; a set-up again in a context that has drawn makes sure of it.
  for (GLuint location : {SGES2Position, SGES2TexCoord, SGES2Color}) glDisableVertexAttribArray(location);
  // A new context's colour and texture binding are unknown, so the caches forget them and the next
  // bind is always sent.
  _currentColor = SGColor{1.0f, 1.0f, 1.0f, 1.0f};
  _currentTexture = 0;
  _batch.makeBuffers();
  if (!_untinted.exists()) _untinted.build();
  _untintedCurrent = false;
  _batch.setFlushQuads(SGFlushQuadsFor(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
  // Created once and kept across set-ups until tearDownGL deletes it.
  if (_whiteTexture == 0) {
    const GLubyte white[4] = {255, 255, 255, 255};
    _whiteTexture = SGUploadTexture(GL_RGBA, GL_UNSIGNED_BYTE, 1, 1, white);
  }
}

void SGRenderManagerES2::tearDownGL() {
  // Names made in a context that has since been lost may belong to other objects of the current one: forget
  // them rather than delete them there.
  const bool ours = SGRenderManagerES2_isContextValid();
  if (_vertexShader != -2 && ours) glDeleteShader(static_cast<GLuint>(_vertexShader));
  if (_fragmentShader != -2 && ours) glDeleteShader(static_cast<GLuint>(_fragmentShader));
  if (_program != -2 && ours) glDeleteProgram(static_cast<GLuint>(_program));
  // Reset whether or not they were deleted, so the next setUpGL builds afresh.
  _vertexShader = _fragmentShader = _program = -2;
  if (_whiteTexture != 0 && ours) glDeleteTextures(1, &_whiteTexture);
  // Compared before _whiteTexture is zeroed: a current texture that was the white one is
  // forgotten, so a texture that later gets the same name is bound again.
  if (_currentTexture == _whiteTexture) _currentTexture = 0;
  _whiteTexture = 0;
  _batch.forgetBuffers(ours);
  _untinted.tearDown(ours);
  _untintedCurrent = false;
}

void SGRenderManagerES2::textureDeleted(GLuint texture) {
  // Quads batched before the deletion were drawn with the texture: they go before it is gone.
  sendBatch();
  if (_currentTexture == texture) _currentTexture = 0;
}

void SGRenderManagerES2::textureBindingChanged() { _currentTexture = 0; }

// ---- Cached state

void SGRenderManagerES2::bindTexture(GLuint texture) {
  // Skips the bind when this name is already bound. Handlers and set-up set the cache to 0 when
  // the binding is unknown.
  if (texture == _currentTexture) return;
  SGES2GL().bindTexture(GL_TEXTURE_2D, texture);
  _currentTexture = texture;
}

void SGRenderManagerES2::useProgramFor(bool tinted) {
  // Untinted runs switch to the untinted program only when it exists; every other run uses the
  // shared program, which is made current again only if the untinted one was current.
  if (!tinted && _untinted.exists()) {
    if (!_untintedCurrent) {
      // The projection in force is the shared program's, wherever it was set from.
      SGMatrix4 projection{};
      // renderOrtho writes projections only to the shared program, so its uniform is the value in
      // force.
      glGetUniformfv(static_cast<GLuint>(_program), _uMvpMatrixLoc, projection.data());
      _untinted.use(projection);
      _untintedCurrent = true;
    }
    return;
  }
  if (!_untintedCurrent) return;
  glUseProgram(static_cast<GLuint>(_program));
  _untintedCurrent = false;
}

void SGRenderManagerES2::setUniform(GLint location, const SGMatrix4& matrix, SGMatrix4& copy) {
  // Exact comparison. Sending the same projection twice in a row uploads it once.
  if (matrix == copy) return;
  SGES2GL().uniformMatrix4fv(location, 1, GL_FALSE, matrix.data());
  copy = matrix;
}

void SGRenderManagerES2::clearCachedState() { _currentColor = SGColor{1.0f, 1.0f, 1.0f, 1.0f}; }

bool SGRenderManagerES2::updateCache(cache_t& cache, const std::array<double, 7>& inputs) {
  // A new cache has valid false, so its first update always answers true, even for all-zero
  // inputs.
  if (cache.valid && cache.inputs == inputs) return false;
  cache.valid = true;
  cache.inputs = inputs;
  return true;
}

// ---- The manager

SGRenderManagerES2::SGRenderManagerES2() {
  // Only the first manager in a context builds the GL objects. A manager starts with the single
  // offset (0.5, 0.5), so each draw happens once, and with the changed flag set, so nested spaces
  // get the offsets at the first render.
  if (_program == -2) setUpGL();
  _offsets.push_back({0.5f, 0.5f});
  _offsetsChanged = true;
}

void SGRenderManagerES2::setOffsets(const std::vector<SGOffset>& offsets) {
  // Flags the change so this manager's replicators and wraps rebuild their lists on its next
  // render.
  _offsets = offsets;
  _offsetsChanged = true;
}

bool SGRenderManagerES2::nodeItem_t::compare(const nodeItem_t& a, const nodeItem_t& b) {
  return SGRenderNode::compare(a.node, b.node);
}

void SGRenderManagerES2::registerNode(SGRenderNode* node) { _nodes.push_back({node, cache_t{}}); }

void SGRenderManagerES2::unregisterNode(SGRenderNode* node) {
  // Removes only the first entry for the node, and does nothing for a node that is not in the
  // list.
  auto found = std::find_if(_nodes.begin(), _nodes.end(), [node](const nodeItem_t& item) { return item.node == node; });
  if (found != _nodes.end()) _nodes.erase(found);
}

void SGRenderManagerES2::sortNodes() {
  // Sorts this list, then every child space's list, so nested lists are in order too.
  std::sort(_nodes.begin(), _nodes.end(), nodeItem_t::compare);
  for (nodeItem_t& item : _nodes) {
    if (item.node->isKindOf(SGSpaceClass)) static_cast<SGSpace*>(item.node)->sortRenderNodes();
  }
}

void SGRenderManagerES2::render() {
  // The outermost render sends what is batched when it ends, even when a script error unwinds through it.
  struct Depth {
    // The destructor runs on any exit, including an exception, so the depth count stays balanced
    // and the outermost level always sends the batch.
    bool outermost = _renderDepth++ == 0;
    ~Depth() {
      --_renderDepth;
      if (outermost) sendBatch();
    }
  } depth;
  // Only the outermost render resets state; nested spaces inherit it. Without a program nothing is
  // set up.
  if (depth.outermost && _program != -2) {
    // Other drawing between frames (an overlay, say) may have left its own program current.
    glUseProgram(static_cast<GLuint>(_program));
    _untintedCurrent = false;
    // Read once a frame; sprite trimming depends on it.
    _blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    // Quads are placed on the processor: the space translation and the model matrix stay the identity.
    setUniform(_uSpaceTransMatrixLoc, SGMatrixIdentity(), _uSpaceTransMatrix);
    setUniform(_uModelMatrixLoc, SGMatrixIdentity(), _uModelMatrix);
  }
  // By index: drawing never changes the list, but a space's ports may compute script-driven nodes.
  for (size_t i = 0; i < _nodes.size(); ++i) renderNode(_nodes[i]);
  // Cleared only after every node has seen the flag during this render.
  _offsetsChanged = false;
}

void SGRenderManagerES2::sendBatch() {
  // The batch may end with the untinted program current, and the manager's uniform calls need the
  // shared one.
  _batch.send();
  useProgramFor(true);
}

void SGRenderManagerES2::addQuads(GLuint texture, SGBlendFactors blend, SGES2QuadBatch::Order order,
                                  const float* corners, int quads, float x, float y, float sine, float cosine,
                                  const SGColor& color) {
  // Only exact opaque white is untinted: alpha 0.99 counts as tinted.
  const bool tinted = !(color == SGColor{1.0f, 1.0f, 1.0f, 1.0f});
  // Offset after offset, as one draw per offset drew them.
  for (const SGOffset& offset : _offsets) {
    // Offset-major order: with offsets (0.5, 0.5) and (100.5, 0.5) and two quads, both quads are
    // added at the first offset, then both at the second.
    const float px = x + offset.x, py = y + offset.y;
    for (int quad = 0; quad < quads; ++quad) {
      SGQuadVertex* vertex = _batch.add(texture, blend, order, tinted);
      // Each corner is rotated, then moved. A corner at (1, 0) with sine 1 and cosine 0 lands at
      // (px, py + 1).
      for (const float* corner = corners + quad * 16; corner != corners + (quad + 1) * 16; corner += 4, ++vertex) {
        *vertex = SGQuadVertex{px + (corner[0] * cosine - corner[1] * sine),
                               py + (corner[0] * sine + corner[1] * cosine),
                               corner[2], corner[3], color.r, color.g, color.b, color.a};
      }
    }
  }
}

// ---- Nodes

void SGRenderManagerES2::renderNode(nodeItem_t& item) {
  SGRenderNode* node = item.node;
  // The first matching class wins, so the generic space check comes last and does not take the
  // orthographic, replicator and wrap spaces before their own paths.
  if (node->isKindOf(SGClearNodeClass)) {
    SGColor color = static_cast<SGClearNode*>(node)->color.colorValue();
    // Quads batched before the clear must be drawn first, or the clear would not cover them.
    sendBatch();
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
  } else if (node->isKindOf(SGOrtho2DSpaceClass)) {
    renderOrtho(*static_cast<SGOrtho2DSpace*>(node), item.cache);
  } else if (node->isKindOf(SGParticleSystemNodeClass)) {
    renderParticleSystem(*static_cast<SGParticleSystemNode*>(node));
  } else if (node->isKindOf(SGReplicatorNodeClass)) {
    renderReplicator(*static_cast<SGReplicatorNode*>(node), item.cache);
  } else if (node->isKindOf(SGSpriteNodeClass)) {
    renderSprite(*static_cast<SGSpriteNode*>(node));
  } else if (node->isKindOf(SGWrapNodeClass)) {
    renderWrap(*static_cast<SGWrapNode*>(node), item.cache);
  } else if (node->isKindOf(SGSpaceClass)) {
    static_cast<SGSpace*>(node)->render();
  }
}

void SGRenderManagerES2::handOffsets(SGSpace& space, const std::vector<SGOffset>& offsets) {
  // Null when the space's manager is not an ES 2.0 one.
  auto* manager = dynamic_cast<SGRenderManagerES2*>(&space.renderManager());
  // A space built before the switch was set draws with the other manager, which takes no offsets.
  if (manager && manager != this) manager->setOffsets(offsets);
}

void SGRenderManagerES2::renderOrtho(SGOrtho2DSpace& space, cache_t& cache) {
  const std::array<double, 7> inputs{space.x.numberValue(),    space.y.numberValue(),   space.width.numberValue(),
                                     space.height.numberValue(), space.near.numberValue(), space.far.numberValue(),
                                     space.modelRotation.numberValue()};
  // The projection is rebuilt only when one of the seven inputs changed.
  if (updateCache(cache, inputs)) {
    cache.projection = SGMatrixOrthoRotated(
        static_cast<float>(inputs[0]), static_cast<float>(inputs[1]), static_cast<float>(inputs[2]),
        static_cast<float>(inputs[3]), static_cast<float>(inputs[4]), static_cast<float>(inputs[5]),
        static_cast<float>(inputs[6]));
  }
  // The projection in force is read back from the program, so a nested space can put its parent's back.
  SGMatrix4 previous{};
  glGetUniformfv(static_cast<GLuint>(_program), _uMvpMatrixLoc, previous.data());
  // A space with its parent's exact projection causes no flush and no restore.
  const bool uploaded = previous != cache.projection;
  if (uploaded) {
    sendBatch();
    setUniform(_uMvpMatrixLoc, cache.projection, _uMvpMatrix);
  }
  // Offsets go down only when they changed; the space's own render then draws at them.
  if (_offsetsChanged) handOffsets(space, _offsets);
  space.render();
  if (uploaded) {
    // The child's quads are sent under the child's projection before the parent's is written back;
    // the cache copy follows, so setUniform stays correct.
    sendBatch();
    SGES2GL().uniformMatrix4fv(_uMvpMatrixLoc, 1, GL_FALSE, previous.data());
    _uMvpMatrix = previous;
  }
}

// ---- Shell entry points

void SGRenderManagerES2_setUpGL() { SGRenderManagerES2::setUpGL(); }

// Shell entry point for the same tear-down, including its check of whether the context is the one
// the objects were made in.
void SGRenderManagerES2_tearDownGL() { SGRenderManagerES2::tearDownGL(); }

// False when no vertex shader was ever built, or when its name is not a shader in the current
// context, as after a context loss.
bool SGRenderManagerES2_isContextValid() {
  GLint shader = SGRenderManagerES2::vertexShader();
  return shader != -2 && glIsShader(static_cast<GLuint>(shader)) == GL_TRUE;
}

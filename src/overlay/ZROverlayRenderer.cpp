/*
 * Draws every overlay quad with one shader program over one static unit-square buffer. begin()
 * saves the app's GL state, builds the program on first use (tried once; failure disables
 * drawing), deletes retired textures and sets blending and the points-to-clip factors. drawQuad()
 * then sets uniforms per quad, and end() restores the saved state. Textures hold the TexturePool
 * only weakly, so a destroyed Texture just moves its name to retired, and glDeleteTextures waits
 * for the next begin() or the pool's destruction.
 */
#include "ZROverlayRenderer.h"

#include <algorithm>
#include <string>

#include "ZRLog.h"

namespace zroverlay {

namespace {

// Bound to a_unit before linking, so begin() can set the attribute pointer without asking the
// program.
constexpr GLuint kUnitAttribute = 0;

// The quad is the unit square; the matrix takes it to clip space, and the fragment shader works in pixels of
// the quad: inside a rounded rectangle (signed distance d from its edge) it shows the fill, the border within
// borderWidth of the edge, and fades out over the pixel that straddles the edge.
const char* const kVertexShader = R"(
attribute vec2 a_unit;
uniform mat3 u_matrix;
uniform vec2 u_size;
uniform vec4 u_texRect;
varying vec2 v_pixel;
varying vec2 v_tex;
void main() {
  v_pixel = a_unit * u_size;
  v_tex = mix(u_texRect.xy, u_texRect.zw, a_unit);
  gl_Position = vec4((u_matrix * vec3(a_unit, 1.0)).xy, 0.0, 1.0);
}
)";

// d is the signed distance in pixels from the rounded edge: coverage is 1 at d = -0.5, 0.5 on the
// edge and 0 at d = 0.5. With a border, the colour is all fill at d ≤ -borderWidth - 0.5 and all
// border at d ≥ 0.5 - borderWidth. Output stays premultiplied.
const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
uniform float u_textured;
uniform vec4 u_fill;
uniform vec4 u_border;
uniform float u_borderWidth;
uniform float u_radius;
uniform vec2 u_size;
varying vec2 v_pixel;
varying vec2 v_tex;
void main() {
  vec4 inside = u_textured > 0.5 ? texture2D(u_texture, v_tex) * u_fill : u_fill;
  vec2 halfSize = u_size * 0.5;
  vec2 q = abs(v_pixel - halfSize) - halfSize + vec2(u_radius);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - u_radius;
  float coverage = clamp(0.5 - d, 0.0, 1.0);
  if (u_borderWidth > 0.0) inside = mix(u_border, inside, clamp(0.5 - (d + u_borderWidth), 0.0, 1.0));
  gl_FragColor = inside * coverage;
}
)";

// Corners in triangle-strip order, so four vertices make the two triangles covering the square.
const GLfloat kUnitSquare[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

GLuint compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  // Returns 0 on failure, after logging at most 511 characters of the info log.
  if (compiled) return shader;
  char log[512] = "";
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  LOGE("ZROverlay", "shader does not compile: %s", log);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

void TexturePool::retire(GLuint name) {
  auto it = std::find(live.begin(), live.end(), name);
  // Names that are not live (already retired, or never adopted here) are ignored, so no name is
  // deleted twice.
  if (it == live.end()) return;
  live.erase(it);
  retired.push_back(name);
}

void TexturePool::deleteRetired() {
  if (retired.empty()) return;
  // Called from begin() and the pool's destructor, so deletion happens while the overlay draws,
  // not wherever a Texture dies.
  glDeleteTextures(static_cast<GLsizei>(retired.size()), retired.data());
  retired.clear();
}

TexturePool::~TexturePool() {
  deleteRetired();
  if (!live.empty()) glDeleteTextures(static_cast<GLsizei>(live.size()), live.data());
}

Renderer::Renderer() : m_pool(std::make_shared<TexturePool>()) {}

Renderer::~Renderer() {
  if (m_program) glDeleteProgram(m_program);
  if (m_buffer) glDeleteBuffers(1, &m_buffer);
}

bool Renderer::build() {
  GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  // No program is created unless both shaders compiled; the link check below then still sees
  // linked false.
  GLuint program = vertex && fragment ? glCreateProgram() : 0;
  if (program) {
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, kUnitAttribute, "a_unit");
    glLinkProgram(program);
  }
  // The program keeps its shaders until it is deleted itself.
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  if (program) glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // m_failed in begin() keeps this from being tried, and logged, again.
  if (!linked) {
    if (program) glDeleteProgram(program);
    LOGE("ZROverlay", "the overlay's shader program cannot be built: overlays are not drawn");
    return false;
  }
  m_program = program;
  m_uMatrix = glGetUniformLocation(program, "u_matrix");
  m_uSize = glGetUniformLocation(program, "u_size");
  m_uTexRect = glGetUniformLocation(program, "u_texRect");
  m_uFill = glGetUniformLocation(program, "u_fill");
  m_uBorder = glGetUniformLocation(program, "u_border");
  m_uBorderWidth = glGetUniformLocation(program, "u_borderWidth");
  m_uRadius = glGetUniformLocation(program, "u_radius");
  m_uTextured = glGetUniformLocation(program, "u_textured");
  m_uTexture = glGetUniformLocation(program, "u_texture");
  glGenBuffers(1, &m_buffer);
  glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof kUnitSquare, kUnitSquare, GL_STATIC_DRAW);
  return true;
}

bool Renderer::begin(int pixelWidth, int pixelHeight, float scale) {
  if (m_failed || pixelWidth <= 0 || pixelHeight <= 0) return false;
  // Saved before anything changes, even before a build that may fail, so the failure path's end()
  // restores it.
  m_saved.emplace(kUnitAttribute);
  if (!m_program && !build()) {
    m_failed = true;
    end();
    return false;
  }
  m_pool->deleteRetired();
  glUseProgram(m_program);
  glUniform1i(m_uTexture, 0);
  glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
  glVertexAttribPointer(kUnitAttribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(kUnitAttribute);
  glViewport(0, 0, pixelWidth, pixelHeight);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colours are premultiplied, so source-over is ONE, ONE_MINUS_SRC_ALPHA for colour and alpha
  // alike.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  // m_boundTexture mirrors the GL binding so drawQuad can skip binding the same texture again.
  m_boundTexture = 0;
  glBindTexture(GL_TEXTURE_2D, 0);
  m_scale = scale;
  m_clipX = 2.0f * scale / static_cast<float>(pixelWidth);
  // 1170 pixels wide at scale 3 gives m_clipX 6/1170, so x 390 maps to 2, then to 1 after the -1
  // shift; y is negated because clip space grows upwards.
  m_clipY = -2.0f * scale / static_cast<float>(pixelHeight);
  return true;
}

void Renderer::end() {
  // With no saved state (begin refused, or end already called), nothing happens.
  if (!m_saved) return;
  m_saved->restore();
  m_saved.reset();
}

void Renderer::drawQuad(const Affine& toOverlay, const Rect& rect, const QuadStyle& style) {
  // Unit square → the rectangle → the overlay → clip space, as one column-major 3 × 3 matrix.
  Affine unit{rect.width, 0.0f, 0.0f, rect.height, rect.x, rect.y};
  Affine m = unit.then(toOverlay);
  // Column-major: the first two columns hold the linear part, the third the translation, whose -1
  // and +1 move the origin to clip space's top-left.
  const GLfloat matrix[9] = {m_clipX * m.a,         m_clipY * m.b,         0.0f, m_clipX * m.c, m_clipY * m.d, 0.0f,
                             m_clipX * m.tx - 1.0f, m_clipY * m.ty + 1.0f, 1.0f};
  float width = rect.width * m_scale;
  float height = rect.height * m_scale;
  glUniformMatrix3fv(m_uMatrix, 1, GL_FALSE, matrix);
  glUniform2f(m_uSize, width, height);
  glUniform4f(m_uFill, style.fill.r, style.fill.g, style.fill.b, style.fill.a);
  glUniform4f(m_uBorder, style.border.r, style.border.g, style.border.b, style.border.a);
  glUniform1f(m_uBorderWidth, style.borderWidth);
  // Clamped to half the shorter side, so a large radius makes a pill or circle, and a negative one
  // gives square corners.
  glUniform1f(m_uRadius, std::clamp(style.radius, 0.0f, std::min(width, height) * 0.5f));
  glUniform1f(m_uTextured, style.texture ? 1.0f : 0.0f);
  if (style.texture) {
    bool flip = style.texture->bottomUp();
    // Bottom-up textures are read with v running from 1 to 0, so their top shows at the top of the
    // quad.
    glUniform4f(m_uTexRect, 0.0f, flip ? 1.0f : 0.0f, 1.0f, flip ? 0.0f : 1.0f);
    // Skipped when that texture is already bound, which relies on every bind here updating
    // m_boundTexture.
    if (m_boundTexture != style.texture->name()) {
      m_boundTexture = style.texture->name();
      glBindTexture(GL_TEXTURE_2D, m_boundTexture);
    }
  }
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::shared_ptr<Texture> Renderer::copyFramebuffer(int pixelWidth, int pixelHeight, std::shared_ptr<Texture> reuse) {
  // Reused only when this renderer owns it and the size matches; the copy then goes into its
  // existing storage.
  if (reuse && owns(*reuse) && reuse->pixelWidth() == pixelWidth && reuse->pixelHeight() == pixelHeight) {
    m_boundTexture = reuse->name();
    glBindTexture(GL_TEXTURE_2D, m_boundTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, pixelWidth, pixelHeight);
    return reuse;
  }
  // A colour buffer without alpha (a window's, often) cannot be copied as RGBA.
  GLint alphaBits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Nearest filtering and clamped edges let drawOpaque put it back texel for pixel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Earlier errors are drained so that the check after the copy sees only the copy's own.
  while (glGetError() != GL_NO_ERROR) {
  }
  glCopyTexImage2D(GL_TEXTURE_2D, 0, alphaBits > 0 ? GL_RGBA : GL_RGB, 0, 0, pixelWidth, pixelHeight, 0);
  if (glGetError() != GL_NO_ERROR) {
    glBindTexture(GL_TEXTURE_2D, m_boundTexture);
    glDeleteTextures(1, &name);
    return nullptr;
  }
  // Framebuffer row 0 is the bottom, hence bottomUp true.
  return adopt(name, pixelWidth, pixelHeight, true);
}

void Renderer::drawOpaque(const Texture& texture, int pixelWidth, int pixelHeight) {
  // Blending is off so the copy replaces what is there, alpha included; the white fill leaves
  // texels unchanged.
  glDisable(GL_BLEND);
  QuadStyle style;
  style.fill = Color::white();
  style.texture = &texture;
  // Pixels divided by scale give points, which drawQuad scales back to the full viewport.
  drawQuad(Affine{}, {0.0f, 0.0f, static_cast<float>(pixelWidth) / m_scale, static_cast<float>(pixelHeight) / m_scale},
           style);
  glEnable(GL_BLEND);
}

std::shared_ptr<Texture> Renderer::adopt(GLuint name, int pixelWidth, int pixelHeight, bool bottomUp) {
  // The upload left this name bound, so the binding cache is updated to match.
  m_boundTexture = name;
  m_pool->live.push_back(name);
  return std::make_shared<Texture>(name, pixelWidth, pixelHeight, bottomUp, m_pool);
}

}  // namespace zroverlay

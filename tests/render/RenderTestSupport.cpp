/*
 * Implements the image-test helpers declared in the header. A suite's ES 2.0 context is created
 * once in SetUpTestSuite, made current again before each test and dropped in TearDownTestSuite, so
 * the helpers that issue GL calls must run inside a test of a GLTest suite. drawTexture renders
 * through a short-lived shader program into the context's own surface. readTexture instead
 * attaches the texture to a temporary framebuffer and rebinds the context's framebuffer
 * afterwards. The bitmap and container writers turn pixel lists into files for the importer to
 * read.
 */
#include "RenderTestSupport.h"

#include <GLES2/gl2.h>
#include <zlib.h>

namespace zrtest {

std::unique_ptr<zrplatform::ZRGLContext> GLTest::s_context;

void GLTest::SetUpTestSuite() {
  std::string error;
  // The size 64 × 64 bounds drawTexture, which renders into this surface, so any texture drawn
  // with it must fit inside it.
  s_context = zrplatform::ZRGLContext::create(2, 64, 64, &error);
  ASSERT_TRUE(s_context) << error;
}

void GLTest::TearDownTestSuite() { s_context.reset(); }

void GLTest::SetUp() {
  ASSERT_TRUE(s_context);
  // The context is made current on every test because a test may have made another one current,
  // such as an ES 1.1 context.
  ASSERT_TRUE(s_context->makeCurrent());
}

namespace {

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

GLuint textureProgram() {
  static const char* vertex =
      "attribute vec2 position; varying vec2 uv;"
      "void main() { uv = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }";
  static const char* fragment =
      "precision highp float; uniform sampler2D image; varying vec2 uv;"
      "void main() { gl_FragColor = texture2D(image, uv); }";
  GLuint program = glCreateProgram();
  for (GLuint shader : {compile(GL_VERTEX_SHADER, vertex), compile(GL_FRAGMENT_SHADER, fragment)}) {
    glAttachShader(program, shader);
    glDeleteShader(shader);  // kept alive by the program
  }
  // The attribute is bound before linking so that attribute 0, fed in drawTexture, is `position`.
  glBindAttribLocation(program, 0, "position");
  glLinkProgram(program);
  return program;
}

}  // namespace

std::vector<Pixel> GLTest::drawTexture(uint32_t texture, int width, int height) {
  GLuint program = textureProgram();
  static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glUseProgram(program);
  // With blending off each texel is written unchanged, alpha included; the grey clear marks any
  // pixel the quad misses.
  glDisable(GL_BLEND);
  glViewport(0, 0, width, height);
  glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
  glClear(GL_COLOR_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(glGetUniformLocation(program, "image"), 0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
  glEnableVertexAttribArray(0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // Deleting the program while it is in use only flags it; it lasts until another program replaces
  // it.
  glDeleteProgram(program);
  std::vector<Pixel> pixels(static_cast<size_t>(width) * height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::vector<Pixel> GLTest::readTexture(uint32_t texture, int width, int height) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  std::vector<Pixel> texels(static_cast<size_t>(width) * height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glDeleteFramebuffers(1, &framebuffer);
  s_context->makeCurrent();  // binds the context's own framebuffer again
  return texels;
}

int GLTest::liveTextureCount() {
  // Mesa hands out names above every name in use, so a fresh one bounds the search (with a margin, should a
  // driver reuse lower names).
  GLuint probe = 0;
  glGenTextures(1, &probe);
  int count = 0;
  // The probe itself is skipped and then deleted, so counting does not change the count.
  for (GLuint name = 1; name < probe + 1024; ++name) count += name != probe && glIsTexture(name) ? 1 : 0;
  glDeleteTextures(1, &probe);
  return count;
}

FIBITMAP* makeBitmap32(int width, int height, const std::vector<Pixel>& pixels) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < width; ++x) {
      // `pixels` must hold width × height entries; the FI_RGBA indices put each channel where this
      // FreeImage build keeps it.
      const Pixel& p = pixels[static_cast<size_t>(y) * width + x];
      line[x * 4 + FI_RGBA_RED] = p[0];
      line[x * 4 + FI_RGBA_GREEN] = p[1];
      line[x * 4 + FI_RGBA_BLUE] = p[2];
      line[x * 4 + FI_RGBA_ALPHA] = p[3];
    }
  }
  return bitmap;
}

std::string saveBitmap(const TempDir& dir, const std::string& name, FIBITMAP* bitmap, FREE_IMAGE_FORMAT format,
                       int flags) {
  std::string path = (dir.path() / name).string();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // EXPECT rather than ASSERT, so the bitmap is still unloaded when saving fails.
  EXPECT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), flags)) << path;
  FreeImage_Unload(bitmap);
  return path;
}

std::string containerBytes(uint32_t width, uint32_t height, const std::string& pixels) {
  // An 8-byte tag, "zrimage" and a NUL, then width and height as 32-bit little-endian values, then
  // the zlib stream.
  std::string bytes = "zrimage";
  bytes.push_back('\0');
  for (uint32_t value : {width, height}) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  // compressBound gives the worst-case size; compress rewrites `length` to the bytes it used, and
  // the string is cut to that.
  uLongf length = compressBound(pixels.size());
  std::string compressed(length, '\0');
  compress(reinterpret_cast<Bytef*>(compressed.data()), &length, reinterpret_cast<const Bytef*>(pixels.data()),
           pixels.size());
  compressed.resize(length);
  return bytes + compressed;
}

}  // namespace zrtest

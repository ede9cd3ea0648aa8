// A small OpenGL texture made from raw pixels, from text (rendered with pango and cairo) or from a cairo image
// surface, remembering how much of it holds content. Releasing the object leaves its GL texture alive: whoever
// took the name (an SGImage, say) deletes it. Main thread only, with a GL context current.
#pragma once

#include <cstdint>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

class Texture2D {
 public:
  enum PixelFormat : int32_t {
    RGBA8888 = 1,  // bytes R, G, B, A
    RGB565 = 2,    // 16-bit words: red in the top five bits, green in the middle six, blue in the low five
    A8 = 3,        // alpha only
  };
  enum TextAlignment : int32_t { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
  struct Size {
    double width = 0.0;
    double height = 0.0;
  };

  // Each initialiser is called once, on a new object; false leaves it without a texture (name 0).

  // Uploads pixelsWide × pixelsHigh texels, row 0 first and packed tightly (clamped, linear filters), keeping the
  // texture bound before the call bound afterwards. False (logging "Invalid pixel format" for a format outside
  // the three) when nothing was uploaded; no texture is left behind.
  bool initWithData(const void* data, PixelFormat pixelFormat, uint32_t pixelsWide, uint32_t pixelsHigh,
                    Size contentSize);

  // White text, premultiplied, on a transparent texture whose sides are the content's rounded up to powers of two.
  // The content is desiredWidth × desiredHeight when both are nonzero, else the text measured on one line with
  // that line's height repeated for every "\n"-separated line; it is word-wrapped to the content width and
  // aligned. Texture row 0 holds the bottom of the content, so texture coordinates (0, 0) to (maxS, maxT) show it
  // upright. False for a font size that is not positive, for empty content and for content wider or taller than
  // the largest texture GL takes.
  bool initWithString(const std::string& string, TextAlignment alignment, const std::string& fontName,
                      double fontSize);
  bool initWithString(const std::string& string, TextAlignment alignment, const std::string& fontName,
                      double fontSize, uint32_t desiredWidth, uint32_t desiredHeight);

  // A texture of a cairo image surface, its bottom row at texture row 0: ARGB32 surfaces become format 1, A8 and
  // A1 surfaces (masks) format 3, the others format 2. Sides are rounded up to powers of two and, while either
  // exceeds 2,048, both are halved and the image drawn at half the scale. Logs "Image is Null" and fails for a
  // missing, empty or unusable surface.
  bool initWithImage(cairo_surface_t* image);

  // "<Texture2D = %08X | Name = %i | Dimensions = %ix%i | Coordinates = (%.2f, %.2f)>"
  std::string description() const;

  // Fixed-function (OpenGL ES 1.1) drawing of the content as a four-vertex triangle strip with the texture bound;
  // the context must have GL_TEXTURE_2D and the vertex and texture-coordinate arrays enabled. drawAtPoint centres
  // the content size on the point; drawCenteredAtHV spans -h..h and -v..v.
  void drawAtPoint(float x, float y) const;
  void drawInRect(float x, float y, float width, float height) const;
  void drawCenteredAtHV(float h, float v) const;

  Size contentSize() const { return m_contentSize; }
  PixelFormat pixelFormat() const { return m_pixelFormat; }
  uint32_t pixelsWide() const { return m_pixelsWide; }
  uint32_t pixelsHigh() const { return m_pixelsHigh; }
  uint32_t name() const { return m_name; }
  float maxS() const { return m_maxS; }
  float maxT() const { return m_maxT; }

  // The next power of two at or above `value`; 0 and 1 stay as they are, and values above 2^31 give 0.
  static uint32_t powerOfTwoAtLeast(uint32_t value);
  // GL_MAX_TEXTURE_SIZE of the current context (0 without one).
  static uint32_t largestTextureSide();

 private:
  // Uploads a cairo image surface (ARGB32 for format 1, RGB24 for 2, A8 for 3) drawn upright, its rows copied
  // bottom-up into texture rows 0 and on of a zero-filled pixelsWide × pixelsHigh texture.
  bool initWithSurface(cairo_surface_t* surface, PixelFormat format, uint32_t pixelsWide, uint32_t pixelsHigh,
                       Size contentSize);
  void drawQuad(const float vertices[8]) const;

  uint32_t m_name = 0;
  Size m_contentSize;
  uint32_t m_pixelsWide = 0;
  uint32_t m_pixelsHigh = 0;
  PixelFormat m_pixelFormat = RGBA8888;
  float m_maxS = 0.0f;
  float m_maxT = 0.0f;
};

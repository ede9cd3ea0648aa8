// Textures of cairo image surfaces, the platform images of this system.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Texture2D.h"
#include "ZRCairoSurface.h"
#include "ZRLog.h"

namespace {

// Images whose power-of-two sides exceed this are drawn at half the scale until they fit.
constexpr uint32_t kLargestImageSide = 2048;

// The texture format for a surface format, and the format the image is drawn in before the upload.
bool textureFormatOf(cairo_format_t format, Texture2D::PixelFormat* texture, cairo_format_t* drawn) {
  switch (format) {
    case CAIRO_FORMAT_ARGB32:
      *texture = Texture2D::RGBA8888;
      *drawn = CAIRO_FORMAT_ARGB32;
      return true;
    case CAIRO_FORMAT_A8:
    case CAIRO_FORMAT_A1:
      *texture = Texture2D::A8;
      *drawn = CAIRO_FORMAT_A8;
      return true;
    case CAIRO_FORMAT_RGB24:
    case CAIRO_FORMAT_RGB16_565:
    case CAIRO_FORMAT_RGB30:
      *texture = Texture2D::RGB565;
      *drawn = CAIRO_FORMAT_RGB24;
      return true;
    default:
      return false;
  }
}

bool usableImage(cairo_surface_t* image) {
  return image && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
         cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE && cairo_image_surface_get_width(image) > 0 &&
         cairo_image_surface_get_height(image) > 0;
}

}  // namespace

bool Texture2D::initWithImage(cairo_surface_t* image) {
  PixelFormat format = RGBA8888;
  cairo_format_t drawnFormat = CAIRO_FORMAT_ARGB32;
  if (!usableImage(image) || !textureFormatOf(cairo_image_surface_get_format(image), &format, &drawnFormat)) {
    LOGE("Texture2D", "Image is Null");
    return false;
  }
  auto imageWidth = static_cast<uint32_t>(cairo_image_surface_get_width(image));
  auto imageHeight = static_cast<uint32_t>(cairo_image_surface_get_height(image));
  uint32_t pixelsWide = powerOfTwoAtLeast(imageWidth);
  uint32_t pixelsHigh = powerOfTwoAtLeast(imageHeight);
  double scale = 1.0;
  while (pixelsWide > kLargestImageSide || pixelsHigh > kLargestImageSide) {
    // A side never halves to 0: a zero-sized texture would make its coordinates infinite.
    pixelsWide = std::max(pixelsWide / 2, 1u);
    pixelsHigh = std::max(pixelsHigh / 2, 1u);
    scale *= 0.5;
  }
  Size content{imageWidth * scale, imageHeight * scale};
  ZRSurfacePtr drawn(cairo_image_surface_create(drawnFormat, static_cast<int>(std::ceil(content.width)),
                                                static_cast<int>(std::ceil(content.height))));
  if (cairo_surface_status(drawn.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_t* cr = cairo_create(drawn.get());
  // The image's bottom edge goes on the surface's bottom edge, which becomes texture row 0: a content height
  // that is not whole (an odd side halved) then still starts at t = 0.
  cairo_translate(cr, 0.0, std::ceil(content.height) - content.height);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, image, 0.0, 0.0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return initWithSurface(drawn.get(), format, pixelsWide, pixelsHigh, content);
}

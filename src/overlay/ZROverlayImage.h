// Pictures: an image read from a file through the engine's import (the "@3x" or "@2x" variant first on such
// screens, any format the engine reads), and the view that shows one. The image's texture is made the first
// time it is drawn and kept for as long as the image lives; views showing the same image share it.
#pragma once

#include <memory>
#include <string>

#include "ZROverlayView.h"

class SGImageBuffer;

namespace zroverlay {

class Painter;
class Texture;

class Image {
 public:
  // The image at `path`, or null (with a log line) when no variant of it can be read.
  static std::shared_ptr<Image> load(const std::string& path);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // In points: the pixels divided by the variant's scale (2 for "@2x", 3 for "@3x").
  Size size() const { return m_size; }
  float scale() const { return m_scale; }
  // The image's texture in the painter's overlay, made on first use; null when GL refuses it.
  const Texture* texture(Painter& painter) const;

 private:
  Image(std::unique_ptr<SGImageBuffer> pixels, float scale);

  std::unique_ptr<SGImageBuffer> m_pixels;
  Size m_size;
  float m_scale;
  mutable std::shared_ptr<Texture> m_texture;
};

enum class ContentMode {
  ScaleToFill,  // stretched over the whole frame
  AspectFit,    // as large as fits, centred, its proportions kept
};

class ImageView : public View {
 public:
  explicit ImageView(const Rect& frame = {}, std::shared_ptr<Image> image = nullptr);

  const std::shared_ptr<Image>& image() const { return m_image; }
  void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }
  ContentMode contentMode() const { return m_mode; }
  void setContentMode(ContentMode mode) { m_mode = mode; }

  // The background, then the image within the corner radius.
  void draw(Painter& painter) const override;

 private:
  std::shared_ptr<Image> m_image;
  ContentMode m_mode = ContentMode::ScaleToFill;
};

}  // namespace zroverlay

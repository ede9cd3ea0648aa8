/*
 * Reads a picture file into pixels once and turns them into a GL texture lazily, per overlay.
 * Image::load tries the variant names in order, keeps the first that yields pixels and derives the
 * scale from its position. ImageView::draw asks the image for its texture through the painter and
 * draws it stretched over its bounds or fitted and centred.
 */
#include "ZROverlayImage.h"

#include <algorithm>

#include "SGImageBuffer.h"
#include "SGImageProcessor.h"
#include "SGImageVariants.h"
#include "ZRLog.h"
#include "ZROverlayPainter.h"

namespace zroverlay {

std::shared_ptr<Image> Image::load(const std::string& path) {
  // The variant names come best first; the one read tells the image's scale.
  int startIndex = SGImageVariantStartIndex(true);
  auto names = SGImageVariantNames(path, startIndex);
  SGImageProcessor importer;
  for (size_t i = 0; i < names.size(); ++i) {
    auto pixels = importer.import(names[i], 0, false);
    if (!pixels || !pixels->data || pixels->textureWidth <= 0 || pixels->textureHeight <= 0) continue;
    // With startIndex 2 and three names, the first read gives scale 3, the second 2 and the third
    // 1; a single name always gives 1.
    float scale = static_cast<float>(names.size() == 1 ? 1 : startIndex - static_cast<int>(i) + 1);
    return std::shared_ptr<Image>(new Image(std::move(pixels), scale));
  }
  LOGE("ZROverlay", "cannot read the image %s", path.c_str());
  return nullptr;
}

Image::Image(std::unique_ptr<SGImageBuffer> pixels, float scale)
    : m_pixels(std::move(pixels)),
      m_size{static_cast<float>(m_pixels->textureWidth) / scale, static_cast<float>(m_pixels->textureHeight) / scale},
      m_scale(scale) {}

Image::~Image() = default;

const Texture* Image::texture(Painter& painter) const {
  // Made again whenever the painter's overlay does not own the cached texture: none yet, or one
  // made by another overlay.
  if (!painter.owns(m_texture)) m_texture = painter.makeTexture(*m_pixels);
  return m_texture.get();
}

ImageView::ImageView(const Rect& frame, std::shared_ptr<Image> image) : View(frame), m_image(std::move(image)) {}

void ImageView::draw(Painter& painter) const {
  View::draw(painter);
  if (!m_image) return;
  const Texture* texture = m_image->texture(painter);
  if (!texture) return;
  Rect box = bounds();
  if (m_mode == ContentMode::AspectFit) {
    Size size = m_image->size();
    // Example: bounds 100 × 50 and an image of 40 × 40 points give fit 1.25, so a 50 × 50 box at x
    // 25, y 0.
    float fit = std::min(box.width / size.width, box.height / size.height);
    Size shown{size.width * fit, size.height * fit};
    box = {(box.width - shown.width) * 0.5f, (box.height - shown.height) * 0.5f, shown.width, shown.height};
  }
  painter.drawTexture(*texture, box, Color::white(), cornerRadius());
}

}  // namespace zroverlay

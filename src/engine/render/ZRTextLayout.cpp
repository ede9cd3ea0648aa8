/*
 * Sets text in one font through a single PangoLayout, created against a 1×1 ARGB32 cairo context
 * kept alive in Impl. The constructor fixes the text, made valid UTF-8, and the font from
 * describeFont. measureLine, render and wrappedHeight share that layout, and each sets the width
 * and wrapping state it needs before reading extents or drawing. render points the layout at its
 * own surface's context before drawing in white. resolvedFontName builds a throwaway layout only
 * to learn which face pango loads for a name.
 */
#include "ZRTextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace {

// Matches `name` against every listed family without regard to ASCII case; the array is freed with
// g_free, while the families in it belong to the font map.
bool isInstalledFamily(PangoFontMap* fontMap, const std::string& name) {
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(fontMap, &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), name.c_str()) == 0;
  }
  g_free(families);
  return found;
}

// describeFont passes the lowered style, so "SemiBold" and "BoldItalic" both contain "bold".
bool mentions(const std::string& style, const char* word) {
  return g_strstr_len(style.c_str(), static_cast<gssize>(style.size()), word) != nullptr;
}

// The family and face that `fontName` asks for, at `pixelSize` pixels. Built field by field rather than parsed
// with pango_font_description_from_string, which would read a trailing number in a name as a size.
PangoFontDescription* describeFont(PangoFontMap* fontMap, const std::string& fontName, double pixelSize) {
  PangoFontDescription* description = pango_font_description_new();
  std::string family = fontName;
  size_t dash = fontName.rfind('-');
  // The style is split off only for a name that is not itself an installed family, and a leading
  // "-" keeps the whole name as the family: "Georgia-Italic", if not installed, gives family
  // "Georgia" with the italic style.
  if (dash != std::string::npos && dash > 0 && !isInstalledFamily(fontMap, fontName)) {
    family = fontName.substr(0, dash);
    gchar* lowered = g_ascii_strdown(fontName.c_str() + dash + 1, -1);
    std::string style = lowered;
    g_free(lowered);
    if (mentions(style, "bold")) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
    if (mentions(style, "italic")) {
      pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
    } else if (mentions(style, "oblique")) {
      pango_font_description_set_style(description, PANGO_STYLE_OBLIQUE);
    }
  }
  pango_font_description_set_family(description, family.c_str());
  // An absolute size is in device units, so a 24-pixel font is set as 24 × PANGO_SCALE rather than
  // as points.
  pango_font_description_set_absolute_size(description, pixelSize * PANGO_SCALE);
  return description;
}

std::string validUtf8(const std::string& text) {
  // Pango needs valid UTF-8, so invalid bytes are replaced by U+FFFD before any text reaches the
  // layout.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result = valid;
  g_free(valid);
  return result;
}

// Sets the whole text, wrapped to `width` pixels, in the layout.
void setWrapped(PangoLayout* layout, const std::string& text, uint32_t width, int maxLines) {
  // measureLine leaves the shared layout in single-paragraph mode, which would draw newlines as
  // glyphs instead of breaking lines, so wrapping turns it off again.
  pango_layout_set_single_paragraph_mode(layout, FALSE);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  pango_layout_set_width(layout, static_cast<int>(width) * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  // A negative height counts lines; the ellipsis marks where the text was cut.
  pango_layout_set_ellipsize(layout, maxLines > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  pango_layout_set_height(layout, maxLines > 0 ? -maxLines : -1);
}

}  // namespace

// Measuring and drawing both go through cairo image surfaces, so both see the same font options (hinted metrics
// give whole-pixel advances) and the measured size fits what is drawn.
struct ZRTextLayout::Impl {
  // Holds the measuring surface and context for the whole life of the layout, which was created
  // against that context.
  std::string text;
  cairo_surface_t* measureSurface = nullptr;
  cairo_t* measureContext = nullptr;
  PangoLayout* layout = nullptr;

  // The layout is released before the context it was created from.
  ~Impl() {
    if (layout) g_object_unref(layout);
    cairo_destroy(measureContext);
    cairo_surface_destroy(measureSurface);
  }
};

ZRTextLayout::ZRTextLayout(const std::string& text, const std::string& fontName, double pixelSize)
    : m_impl(std::make_unique<Impl>()) {
  m_impl->text = validUtf8(text);
  m_impl->measureSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  m_impl->measureContext = cairo_create(m_impl->measureSurface);
  m_impl->layout = pango_cairo_create_layout(m_impl->measureContext);
  PangoFontDescription* description =
      describeFont(pango_context_get_font_map(pango_layout_get_context(m_impl->layout)), fontName, pixelSize);
  pango_layout_set_font_description(m_impl->layout, description);
  pango_font_description_free(description);
  // "Left" and "right" are the sides of the box, whatever the direction of the text.
  pango_layout_set_auto_dir(m_impl->layout, FALSE);
}

// Defined here, where Impl is complete, because unique_ptr<Impl> needs the complete type to delete
// it.
ZRTextLayout::~ZRTextLayout() = default;

void ZRTextLayout::measureLine(uint32_t* width, uint32_t* height) const {
  std::string line = m_impl->text;
  // "ab\ncd" is measured as "abcd"; initWithString multiplies this one line's height by the number
  // of lines.
  line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
  PangoLayout* layout = m_impl->layout;
  // Undoes the width, ellipsis and paragraph mode that render or wrappedHeight leave on the shared
  // layout.
  pango_layout_set_width(layout, -1);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, line.data(), static_cast<int>(line.size()));
  PangoRectangle logical;
  // Logical extents are in pango units: a width of 10250 units is 10250 / 1024 ≈ 10.01, rounded up
  // to 11 pixels; negative sizes count as 0.
  pango_layout_get_extents(layout, nullptr, &logical);
  *width = static_cast<uint32_t>(std::ceil(static_cast<double>(std::max(logical.width, 0)) / PANGO_SCALE));
  *height = static_cast<uint32_t>(std::ceil(static_cast<double>(std::max(logical.height, 0)) / PANGO_SCALE));
}

ZRSurfacePtr ZRTextLayout::render(uint32_t width, uint32_t height, Texture2D::TextAlignment alignment,
                                  int maxLines) const {
  ZRSurfacePtr surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
  // A size cairo refuses yields an error surface rather than null; returning here destroys it
  // through ZRSurfacePtr.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  PangoLayout* layout = m_impl->layout;
  cairo_t* cr = cairo_create(surface.get());
  // Gives the layout the font options and transform of the new surface's context before any text
  // is set or drawn.
  pango_cairo_update_layout(cr, layout);
  setWrapped(layout, m_impl->text, width, maxLines);
  pango_layout_set_alignment(layout, alignment == Texture2D::AlignLeft    ? PANGO_ALIGN_LEFT
                                     : alignment == Texture2D::AlignRight ? PANGO_ALIGN_RIGHT
                                                                          : PANGO_ALIGN_CENTER);
  // A new image surface starts fully transparent, so only the glyphs become non-zero, as white
  // premultiplied by their coverage.
  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  pango_cairo_show_layout(cr, layout);
  cairo_destroy(cr);
  // Flushed after the context is gone so the pixel data is complete before the caller reads its
  // bytes.
  cairo_surface_flush(surface.get());
  return surface;
}

uint32_t ZRTextLayout::wrappedHeight(uint32_t width, int maxLines) const {
  PangoLayout* layout = m_impl->layout;
  // Uses the same setWrapped call as render, so the height matches the lines render draws at this
  // width.
  setWrapped(layout, m_impl->text, width, maxLines);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return static_cast<uint32_t>(std::ceil(static_cast<double>(std::max(logical.height, 0)) / PANGO_SCALE));
}

std::string ZRTextLayout::resolvedFontName(const std::string& fontName) {
  // The empty text and the size of 12 only serve to get a font description; the size is removed
  // from the answer.
  ZRTextLayout probe("", fontName, 12.0);
  PangoContext* context = pango_layout_get_context(probe.m_impl->layout);
  // No face loaded gives the empty name; a loaded font is a reference of our own, released below.
  PangoFont* font = pango_context_load_font(context, pango_layout_get_font_description(probe.m_impl->layout));
  if (!font) return "";
  PangoFontDescription* description = pango_font_describe(font);
  // Without the size the answer names only the family and face, such as a family with a bold
  // weight.
  pango_font_description_unset_fields(description, PANGO_FONT_MASK_SIZE);
  gchar* text = pango_font_description_to_string(description);
  std::string name = text;
  g_free(text);
  pango_font_description_free(description);
  g_object_unref(font);
  return name;
}

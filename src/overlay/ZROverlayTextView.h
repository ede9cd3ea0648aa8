// An editable text box: text set over as many lines as it needs inside a margin, with a caret where typing goes.
// Typed text and editing keys reach it through the overlay while it has the keyboard focus
// (Overlay::setKeyboardFocus). The text is kept byte for byte as it was set, typed or pasted, whatever it holds
// (NUL bytes and bytes that are not UTF-8 included); only what is drawn shows such bytes as U+FFFD. The caret
// moves a whole character at a time, or one byte over a byte that is not part of a character.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "ZROverlayView.h"

namespace zroverlay {

class Texture;

// The keys that edit text (the rest of the keyboard arrives as typed text).
enum class EditKey { Backspace, Left, Right, Return, Escape };

class TextView : public View {
 public:
  explicit TextView(const Rect& frame = {});
  ~TextView() override;

  const std::string& text() const { return m_text; }
  // Replaces the text; the caret goes to its end and any composition is dropped.
  void setText(const std::string& text);
  // The caret's place: a byte offset into the text.
  size_t caret() const { return m_caret; }

  // Inserts `text` at the caret (ending any composition) and moves the caret past it.
  void insertText(const std::string& text);
  // Text an input method is composing: shown at the caret but not part of the text until it is inserted.
  void setMarkedText(const std::string& text);
  const std::string& markedText() const { return m_marked; }
  // Backspace deletes the character before the caret; left and right move it; return runs the return action
  // (inserting a line break when there is none); escape runs the escape action.
  void pressKey(EditKey key);
  void setReturnAction(std::function<void()> action) { m_returnAction = std::move(action); }
  void setEscapeAction(std::function<void()> action) { m_escapeAction = std::move(action); }

  void setFont(const std::string& name, float size);  // the system font of 17 points by default
  void setTextColor(const Color& color) { m_textColor = color; }

  void draw(Painter& painter) const override;

 private:
  void changed() {
    m_texture.reset();
    m_textureMade = false;
  }

  std::string m_text;
  size_t m_caret = 0;
  std::string m_marked;
  std::function<void()> m_returnAction;
  std::function<void()> m_escapeAction;
  std::string m_fontName;
  float m_fontSize = 17.0f;
  Color m_textColor = Color::black();
  // The texture, what it was made for and where the caret goes in it (points, inside the margin).
  mutable std::shared_ptr<Texture> m_texture;
  mutable bool m_textureMade = false;
  mutable int m_texturePixelWidth = 0;
  mutable float m_textureScale = 0.0f;
  mutable Rect m_caretRect;
};

}  // namespace zroverlay

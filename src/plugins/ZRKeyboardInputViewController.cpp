/*
 * Builds the text-entry screen once: a bar holding the prompt label and the Done button, a
 * bordered text box, and a hint label that stays hidden until screenDidAppear finds the number pad
 * was asked for. Done and return both end in finishedEnteringText, which hands the box's text to
 * the delegate; escape goes straight to the delegate's cancel. layout places every child from the
 * screen's width alone.
 */
#include "ZRKeyboardInputViewController.h"

#include <algorithm>

namespace zrplugins {

namespace {

using zroverlay::Color;
using zroverlay::Rect;

// Layout sizes in points. For a 320-wide screen, the bar is 320×44, Done sits at x 256, the title
// spans x 64 to 256, the box is at (12, 56) and measures 296×120, and the hint sits at y 188.
constexpr float kBarHeight = 44.0f;
constexpr float kDoneWidth = 64.0f;
constexpr float kInset = 12.0f;
constexpr float kTextBoxHeight = 120.0f;
constexpr float kHintHeight = 20.0f;
constexpr Color kScreenColor = Color::grey(0.94f);
constexpr Color kBarColor = Color::grey(0.98f);
constexpr Color kLineColor = Color::grey(0.78f);
constexpr Color kHintColor = Color::grey(0.45f);

}  // namespace

ZRKeyboardInputViewController::ZRKeyboardInputViewController()
    : m_navigationBar(std::make_shared<zroverlay::View>()),
      m_navBarTitle(std::make_shared<zroverlay::Label>()),
      m_doneButton(std::make_shared<zroverlay::Button>(Rect{}, "Done", [this] { finishedEnteringText(); })),
      m_textView(std::make_shared<zroverlay::TextView>()),
      m_hint(std::make_shared<zroverlay::Label>(Rect{}, "Numbers and punctuation")) {
  setBackgroundColor(kScreenColor);
  setTakesTouches(true);
  m_navigationBar->setBackgroundColor(kBarColor);
  m_navBarTitle->setFont(zroverlay::kBoldSystemFont, 17.0f);
  m_navBarTitle->setAlignment(zroverlay::TextAlignment::Center);
  m_doneButton->titleLabel().setFont(zroverlay::kBoldSystemFont, 17.0f);
  m_navigationBar->addChild(m_navBarTitle);
  m_navigationBar->addChild(m_doneButton);
  m_textView->setBackgroundColor(Color::white());
  m_textView->setBorder(kLineColor, 1.0f);
  m_textView->setCornerRadius(6.0f);
  // The game asks for one line of text: return finishes it.
  m_textView->setReturnAction([this] { finishedEnteringText(); });
  // Escape skips finishedEnteringText and asks the delegate to cancel; with no delegate set it
  // does nothing.
  m_textView->setEscapeAction([this] {
    if (m_delegate) m_delegate->keyboardInputWasCancelled();
  });
  m_hint->setFont(zroverlay::kSystemFont, 13.0f);
  m_hint->setTextColor(kHintColor);
  m_hint->setHidden(true);
  addChild(m_navigationBar);
  addChild(m_textView);
  addChild(m_hint);
}

ZRKeyboardInputViewController::~ZRKeyboardInputViewController() = default;

void ZRKeyboardInputViewController::setPrompt(const std::string& prompt) { m_navBarTitle->setText(prompt); }

const std::string& ZRKeyboardInputViewController::prompt() const { return m_navBarTitle->text(); }

void ZRKeyboardInputViewController::screenDidAppear(zroverlay::Overlay& overlay) {
  m_keyboardType = m_displayNumberPad ? ZRKeyboardType::NumberPad : ZRKeyboardType::Default;
  m_hint->setHidden(!m_displayNumberPad);
  overlay.setKeyboardFocus(m_textView);
}

void ZRKeyboardInputViewController::finishedEnteringText() {
  // Without a delegate, Done does nothing; the text is read at the moment of the press.
  if (m_delegate) m_delegate->keyboardInputDidFinish(*this, m_textView->text());
}

void ZRKeyboardInputViewController::layout() {
  const float width = frame().width;
  m_navigationBar->setFrame({0.0f, 0.0f, width, kBarHeight});
  m_doneButton->setFrame({width - kDoneWidth, 0.0f, kDoneWidth, kBarHeight});
  // The centred title takes the width between the two Done-sized margins; a screen narrower than
  // 128 gives it a zero width rather than a negative one.
  m_navBarTitle->setFrame({kDoneWidth, 0.0f, std::max(width - 2 * kDoneWidth, 0.0f), kBarHeight});
  const float boxWidth = std::max(width - 2 * kInset, 0.0f);
  m_textView->setFrame({kInset, kBarHeight + kInset, boxWidth, kTextBoxHeight});
  m_hint->setFrame({kInset, kBarHeight + 2 * kInset + kTextBoxHeight, boxWidth, kHintHeight});
}

}  // namespace zrplugins

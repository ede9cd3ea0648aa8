/*
 * Builds an alert's panel once, at construction, and centres it at each layout. The constructor
 * dims the whole alert, then stacks the title and message labels, wrapped to the 270-point panel,
 * down from a running y. Below the text come separator lines and one button per title, and the
 * panel's height is whatever y reaches. Each button's action hands its own index to `choose`.
 * layout() only moves the panel; its size is fixed when it is built.
 */
#include "ZROverlayAlert.h"

#include <cmath>

#include "ZROverlayButton.h"
#include "ZROverlayLabel.h"

namespace zroverlay {

namespace {

constexpr float kPanelWidth = 270.0f;
constexpr float kTextInset = 16.0f;
constexpr float kTextTop = 20.0f;
constexpr float kTextGap = 4.0f;
constexpr float kTextBottom = 20.0f;
constexpr float kButtonHeight = 44.0f;
constexpr float kPanelRadius = 13.0f;
constexpr Color kDimming = Color::black(0.4f);
constexpr Color kPanelColor = Color::grey(0.97f, 0.97f);
constexpr Color kSeparatorColor = Color::grey(0.78f);

// A label of the panel's text, wrapped to the panel; its top at *y, which moves below it.
std::shared_ptr<Label> addText(View& panel, const std::string& text, const char* font, float size, float* y) {
  // The text is inset 16 points on each side, so it wraps at 270 - 32 = 238 points.
  float width = kPanelWidth - 2.0f * kTextInset;
  auto label = std::make_shared<Label>(Rect{kTextInset, *y, width, 0.0f}, text);
  label->setFont(font, size);
  label->setAlignment(TextAlignment::Center);
  label->setLines(0);
  // The label's height is measured at its final width before the frame is set, so the frame fits
  // the wrapped text.
  float height = label->heightForWidth(width);
  label->setFrame({kTextInset, *y, width, height});
  panel.addChild(label);
  *y += height;
  return label;
}

void addSeparator(View& panel, const Rect& frame) {
  auto line = std::make_shared<View>(frame);
  line->setBackgroundColor(kSeparatorColor);
  panel.addChild(line);
}

}  // namespace

Alert::Alert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
             std::function<void(int)> choose)
    : m_title(title), m_message(message), m_buttons(buttons), m_panel(std::make_shared<View>()) {
  setBackgroundColor(kDimming);
  setTakesTouches(true);
  buildPanel(std::move(choose));
  addChild(m_panel);
}

Alert::~Alert() = default;

void Alert::buildPanel(std::function<void(int)> choose) {
  View& panel = *m_panel;
  panel.setBackgroundColor(kPanelColor);
  panel.setCornerRadius(kPanelRadius);
  float y = kTextTop;
  if (!m_title.empty()) addText(panel, m_title, kBoldSystemFont, 17.0f, &y);
  if (!m_title.empty() && !m_message.empty()) y += kTextGap;
  if (!m_message.empty()) addText(panel, m_message, kSystemFont, 13.0f, &y);
  // With a title 21.5 high and a message 16 high, y = 20 + 21.5 + 4 + 16 = 61.5, and ceil(61.5 +
  // 20) = 82, so the buttons start on a whole point.
  y = std::ceil(y + kTextBottom);
  // Two buttons share a row; any other number stacks them.
  bool sideBySide = m_buttons.size() == 2;
  // Side by side, each of the two buttons is 135 points wide and the second starts at x = 135.
  float buttonWidth = sideBySide ? kPanelWidth * 0.5f : kPanelWidth;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    Rect frame{sideBySide ? buttonWidth * static_cast<float>(i) : 0.0f, y, buttonWidth, kButtonHeight};
    // Stacked buttons get a full-width line above each one; a shared row gets a single line above
    // it, drawn with the first button.
    if (!sideBySide || i == 0) addSeparator(panel, {0.0f, frame.y, kPanelWidth, 1.0f});
    // The vertical line between the pair sits at x = 135 and is as tall as the row.
    if (sideBySide && i == 1) addSeparator(panel, {buttonWidth, frame.y, 1.0f, kButtonHeight});
    // The lambda copies `choose` and `i`, so each button reports its own index even after the loop
    // has moved on.
    auto button = std::make_shared<Button>(frame, m_buttons[i], [choose, i] { choose(static_cast<int>(i)); });
    panel.addChild(button);
    if (!sideBySide) y += kButtonHeight;
  }
  // A shared row adds its height once; three stacked buttons have already added 3 × 44 inside the
  // loop.
  if (sideBySide) y += kButtonHeight;
  // The origin is left at zero; layout() places the panel.
  panel.setFrame({0.0f, 0.0f, kPanelWidth, y});
}

void Alert::layout() {
  Rect panel = m_panel->frame();
  // Rounded to whole points: in a 320 × 480 alert, a 270 × 170 panel lands at x = 25, y = 155.
  m_panel->setFrame({std::round((frame().width - panel.width) * 0.5f),
                     std::round((frame().height - panel.height) * 0.5f), panel.width, panel.height});
}

}  // namespace zroverlay

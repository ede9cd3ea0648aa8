/*
 * Builds the local store's purchase confirmation as an overlay view: a panel of centred labels
 * over Cancel and Buy buttons, on a dimmed background that takes touches. presentPurchaseSheet
 * pauses the game and presents the sheet. A button calls choose, which hands the single answer to
 * a callback that dismisses the sheet and then passes the choice on.
 */
#include "ZRPurchaseSheet.h"

#include <cmath>

#include "ZRGameViewController.h"
#include "ZROverlay.h"

namespace zrplugins {

namespace {

using namespace zroverlay;

constexpr float kInset = 16.0f;
constexpr float kButtonHeight = 44.0f;
constexpr float kPanelRadius = 13.0f;
constexpr float kLabelWidth = 288.0f;  // the narrowest screen's width less the insets

// A centred label of one line at *y, which moves below it.
void addLine(View& panel, const std::string& text, const char* font, float size, const Color& color, float* y) {
  auto label = std::make_shared<Label>(Rect{kInset, *y, kLabelWidth, 0.0f}, text);
  label->setFont(font, size);
  label->setTextColor(color);
  label->setAlignment(TextAlignment::Center);
  // The label is measured at the fixed width and its height is rounded up to whole points; the
  // next line starts 6 points below it.
  const float height = std::ceil(label->heightForWidth(kLabelWidth));
  label->setFrame({kInset, *y, kLabelWidth, height});
  panel.addChild(label);
  *y += height + 6.0f;
}

}  // namespace

PurchaseSheet::PurchaseSheet(const std::string& productTitle, const std::string& priceText,
                             std::function<void(bool)> answer)
    : m_panel(std::make_shared<View>()), m_answer(std::move(answer)) {
  setBackgroundColor(Color::black(0.4f));
  setTakesTouches(true);
  View& panel = *m_panel;
  panel.setBackgroundColor(Color::grey(0.97f, 1.0f));
  panel.setCornerRadius(kPanelRadius);
  float y = kInset;
  addLine(panel, "Confirm Your Purchase", kBoldSystemFont, 17.0f, Color::black(), &y);
  addLine(panel, productTitle, kSystemFont, 15.0f, Color::black(), &y);
  addLine(panel, priceText, kBoldSystemFont, 22.0f, Color::black(), &y);
  addLine(panel, "Local store: no money is charged", kSystemFont, 12.0f, Color::grey(0.45f), &y);
  y += 4.0f;
  // The two buttons share the label width with one inset between them: (288 − 16) / 2 = 136 each,
  // with Cancel at x 16 and Buy at x 168, ending at 304.
  const float buttonWidth = (kLabelWidth - kInset) * 0.5f;
  auto cancel = std::make_shared<Button>(Rect{kInset, y, buttonWidth, kButtonHeight}, "Cancel", [this] {
    choose(false);
  });
  auto buy = std::make_shared<Button>(Rect{kInset * 2.0f + buttonWidth, y, buttonWidth, kButtonHeight}, "Buy", [this] {
    choose(true);
  });
  for (const auto& button : {cancel, buy}) {
    button->setCornerRadius(8.0f);
    button->setBackgroundColor(button == buy ? kTintColor : Color::grey(0.88f));
  }
  buy->titleLabel().setFont(kBoldSystemFont, 17.0f);
  buy->titleLabel().setTextColor(Color::white());
  panel.addChild(cancel);
  panel.addChild(buy);
  // The rounded bottom corners lie below the screen's edge.
  panel.setFrame({0.0f, 0.0f, kLabelWidth + 2.0f * kInset, y + kButtonHeight + kInset + kPanelRadius});
  addChild(m_panel);
}

void PurchaseSheet::layout() {
  const Rect panel = m_panel->frame();
  // The panel is centred on a whole-point x, so a 375-wide sheet gives round(27.5) = 28. Its
  // bottom lies kPanelRadius below the sheet's edge.
  m_panel->setFrame({std::round((frame().width - panel.width) * 0.5f), frame().height - panel.height + kPanelRadius,
                     panel.width, panel.height});
}

void PurchaseSheet::choose(bool buy) {
  if (!m_answer) return;
  // The answer is moved out and cleared before it runs, so a second tap, even one made from inside
  // the answer, does nothing.
  auto answer = std::move(m_answer);
  m_answer = nullptr;
  answer(buy);
}

void presentPurchaseSheet(zrshell::ZRGameViewController& controller, const std::string& productTitle,
                          const std::string& priceText, std::function<void(bool)> answer) {
  // The sheet's own answer would hold the sheet: it reaches it weakly, once it exists.
  auto shownSheet = std::make_shared<std::weak_ptr<View>>();
  Overlay& overlay = controller.overlay();
  auto sheet = std::make_shared<PurchaseSheet>(
      productTitle, priceText, [&overlay, shownSheet, answer = std::move(answer)](bool buy) {
        if (auto shown = shownSheet->lock()) overlay.dismiss(shown, true);
        answer(buy);
      });
  *shownSheet = sheet;
  // Pauses the game as if the system did; nothing in this file resumes it.
  controller.pauseInitiatedBySystem(false);
  overlay.present(sheet, true);
}

}  // namespace zrplugins

/*
 * Builds and runs the account picker. present builds a dimmed screen with a bottom panel holding
 * Cancel, Done and one row per account, and close tears it down. Row taps only move the highlight.
 * Done and Cancel close before calling back, so a callback sees shown() false and may present
 * again.
 */
#include "ZRAccountSelectorController.h"

#include <utility>

#include "ZRDeviceProfile.h"

namespace zrplugins {

using zroverlay::Button;
using zroverlay::Color;
using zroverlay::Rect;

namespace {

constexpr float kPickerHeight = 216.0f;
constexpr float kBarHeight = 44.0f;
constexpr float kRowHeight = 34.0f;

}  // namespace

ZRAccountSelectorController::ZRAccountSelectorController(zroverlay::Overlay& overlay) : m_overlay(overlay) {}

// The overlay may be gone already: a picker still up is only made inert, its controls no longer reaching this one.
ZRAccountSelectorController::~ZRAccountSelectorController() {
  for (const auto& button : m_controls) button->setAction({});
  if (m_screen) m_screen->setHidden(true);
}

float ZRAccountSelectorController::pickerWidth() const {
  const zroverlay::Size size = m_overlay.size();
  // The overlay must be strictly wider than tall: a 568 × 320 phone overlay gets 480 and a square
  // one gets 320.
  const bool sideways = size.width > size.height;
  return sideways && zrplatform::currentDevice().idiom == zrplatform::DeviceIdiom::Phone ? 480.0f : 320.0f;
}

void ZRAccountSelectorController::selectRow(int64_t index) {
  // An out-of-range index keeps the old selection, and so does any index when there are no
  // accounts. While the picker is closed m_rows is empty and only the index is stored.
  if (index < 0 || index >= static_cast<int64_t>(m_accountsArray.size())) return;
  m_selectedIndex = index;
  for (size_t i = 0; i < m_rows.size(); ++i)
    m_rows[i]->setBackgroundColor(static_cast<int64_t>(i) == index ? Color::grey(0.85f) : Color::clear());
}

void ZRAccountSelectorController::build() {
  const zroverlay::Size size = m_overlay.size();
  const float width = pickerWidth();
  m_screen = std::make_shared<zroverlay::View>();
  m_screen->setBackgroundColor(Color::black(0.4f));
  m_screen->setTakesTouches(true);
  auto panel = std::make_shared<zroverlay::View>(
      Rect{(size.width - width) / 2, size.height - kPickerHeight, width, kPickerHeight});
  panel->setBackgroundColor(Color::white());
  m_screen->addChild(panel);
  m_controls = {std::make_shared<Button>(Rect{4, 4, 80, kBarHeight - 8}, "Cancel", [this] { actionPickerCancel(); }),
                std::make_shared<Button>(Rect{width - 84, 4, 80, kBarHeight - 8}, "Done", [this] { actionPickerDone(); })};
  m_rows.clear();
  for (size_t i = 0; i < m_accountsArray.size(); ++i) {
    auto row = std::make_shared<Button>(Rect{0, kBarHeight + kRowHeight * static_cast<float>(i), width, kRowHeight},
                                        m_accountsArray[i].username,
                                        [this, i] { selectRow(static_cast<int64_t>(i)); });
    row->titleLabel().setTextColor(Color::black());
    m_rows.push_back(row);
    m_controls.push_back(row);
  }
  for (const auto& control : m_controls) panel->addChild(control);
  // Each build makes new rows, so the stored selection has to be highlighted again. An index that
  // setAccounts left out of range highlights nothing.
  selectRow(m_selectedIndex);
}

void ZRAccountSelectorController::present() {
  if (m_screen) return;
  build();
  m_overlay.present(m_screen, true);
}

void ZRAccountSelectorController::actionPickerDone() {
  if (!m_screen) return;
  // The account is copied before close and the callbacks, so a callback that calls setAccounts
  // cannot change what it was handed.
  const int64_t index = m_selectedIndex;
  const bool chosen = index >= 0 && index < static_cast<int64_t>(m_accountsArray.size());
  const ZRPostAccount account = chosen ? m_accountsArray[static_cast<size_t>(index)] : ZRPostAccount{};
  close();
  // With no account to answer, Done is a cancel.
  if (!chosen) {
    if (m_onCancel) m_onCancel(*this);
  } else if (m_onDone) {
    m_onDone(*this, index, account);
  }
}

void ZRAccountSelectorController::actionPickerCancel() {
  if (!m_screen) return;
  close();
  if (m_onCancel) m_onCancel(*this);
}

void ZRAccountSelectorController::close() {
  // std::exchange leaves m_screen null before dismissing, so shown() turns false and repeated Done
  // or Cancel taps return early.
  m_overlay.dismiss(std::exchange(m_screen, nullptr), true);
  m_rows.clear();
  m_controls.clear();
}

}  // namespace zrplugins

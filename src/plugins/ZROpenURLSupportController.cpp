#include "ZROpenURLSupportController.h"

#include <algorithm>

namespace zrplugins {

namespace {

using zroverlay::Color;
using zroverlay::Rect;

constexpr float kPanelWidth = 280.0f;
constexpr float kPanelHeight = 150.0f;
constexpr float kInset = 16.0f;
constexpr float kButtonHeight = 44.0f;

}  // namespace

ZROpenURLSupportController::ZROpenURLSupportController()
    : m_webView(std::make_unique<ZRDesktopWebView>()),
      m_panel(std::make_shared<zroverlay::View>()),
      m_title(std::make_shared<zroverlay::Label>(Rect{kInset, kInset, kPanelWidth - 2 * kInset, 24.0f},
                                                 "Opened in your browser")),
      m_address(std::make_shared<zroverlay::Label>(Rect{kInset, kInset + 28.0f, kPanelWidth - 2 * kInset, 40.0f})),
      m_backButton(std::make_shared<zroverlay::Button>(
          Rect{0.0f, kPanelHeight - kButtonHeight, kPanelWidth, kButtonHeight}, "Back to game", [this] { close(); })) {
  setBackgroundColor(Color::black(0.6f));
  setTakesTouches(true);
  m_panel->setBackgroundColor(Color::grey(0.97f));
  m_panel->setCornerRadius(13.0f);
  m_title->setFont(zroverlay::kBoldSystemFont, 15.0f);
  m_title->setAlignment(zroverlay::TextAlignment::Center);
  m_address->setFont(zroverlay::kSystemFont, 12.0f);
  m_address->setTextColor(Color::grey(0.35f));
  m_address->setAlignment(zroverlay::TextAlignment::Center);
  m_address->setLines(2);
  auto separator = std::make_shared<zroverlay::View>(Rect{0.0f, kPanelHeight - kButtonHeight, kPanelWidth, 1.0f});
  separator->setBackgroundColor(Color::grey(0.78f));
  m_panel->addChild(m_title);
  m_panel->addChild(m_address);
  m_panel->addChild(separator);
  m_panel->addChild(m_backButton);
  addChild(m_panel);
}

ZROpenURLSupportController::~ZROpenURLSupportController() = default;

void ZROpenURLSupportController::loadRequest(const std::string& url) {
  m_address->setText(url == "about:blank" ? "" : url);
  m_webView->loadRequest(url);
}

void ZROpenURLSupportController::close() {
  if (m_delegate) m_delegate->openURLBrowserWasDismissed();
}

void ZROpenURLSupportController::layout() {
  const Rect bounds = this->bounds();
  m_panel->setFrame({std::max((bounds.width - kPanelWidth) * 0.5f, 0.0f),
                     std::max((bounds.height - kPanelHeight) * 0.5f, 0.0f), kPanelWidth, kPanelHeight});
}

}  // namespace zrplugins

/*
 * Runs the post compose sheet on the overlay. build makes the screen and its parts once, present
 * fills them with text and an optional picture and stores the completion, and each text edit
 * resizes the label through ComposeScreen::fitText. A pending completion means the sheet is open
 * for editing and sending. finish clears the completion before calling it, and removing the screen
 * is left to dismiss. Every button action captures this, which is why the destructor blanks them.
 */
#include "ZRComposeSheet.h"

#include <algorithm>
#include <utility>

#include "ZRLog.h"

namespace zrplugins {

using zroverlay::Button;
using zroverlay::Color;
using zroverlay::ImageView;
using zroverlay::Label;
using zroverlay::Rect;
using zroverlay::View;

namespace {

constexpr float kMargin = 10.0f;
constexpr float kBarHeight = 44.0f;
constexpr float kPanelHeight = 200.0f;
constexpr float kThumbnailSide = 72.0f;

// The sheet's screen: the game dimmed, and a panel at the top holding the bar and the post.
class ComposeScreen : public View {
 public:
  struct Parts {
    std::shared_ptr<View> panel;
    std::shared_ptr<Button> cancel;
    std::shared_ptr<Label> title;
    std::shared_ptr<Button> send;
    std::shared_ptr<Label> text;
    std::shared_ptr<ImageView> thumbnail;
  };

  explicit ComposeScreen(Parts parts) : m_parts(std::move(parts)) {
    setBackgroundColor(Color::black(0.4f));
    setTakesTouches(true);
    m_parts.panel->setBackgroundColor(Color::white());
    m_parts.panel->setCornerRadius(10.0f);
    addChild(m_parts.panel);
    for (const auto& part : std::initializer_list<zroverlay::ViewPtr>{m_parts.cancel, m_parts.title, m_parts.send,
                                                                     m_parts.text, m_parts.thumbnail})
      m_parts.panel->addChild(part);
  }

 protected:
  void layout() override {
    // The panel is never narrower than four thumbnails: a 320-point screen gives a 300-point panel
    // and a 200-point screen gives 288.
    const float width = std::max(frame().width - 2 * kMargin, 4 * kThumbnailSide);
    m_parts.panel->setFrame({kMargin, 2 * kMargin, width, kPanelHeight});
    m_parts.cancel->setFrame({4, 4, 80, kBarHeight - 8});
    m_parts.send->setFrame({width - 84, 4, 80, kBarHeight - 8});
    // The title fills the gap between the two 80-point buttons, starting 88 points in from each
    // side.
    m_parts.title->setFrame({88, 0, width - 176, kBarHeight});
    m_parts.thumbnail->setFrame({width - kMargin - kThumbnailSide, kBarHeight + kMargin, kThumbnailSide,
                                 kThumbnailSide});
    fitText();
  }

 public:
  // Sets the text at the top of its box, as high as it needs, within the box.
  void fitText() {
    // The text column leaves room for the thumbnail whether or not it is shown: a 300-point panel
    // gives 300 − 30 − 72 = 198.
    const float width = m_parts.panel->frame().width - 3 * kMargin - kThumbnailSide;
    // The text height is capped at 200 − 44 − 20 = 136 points, however long the text is.
    const float most = kPanelHeight - kBarHeight - 2 * kMargin;
    m_parts.text->setFrame({kMargin, kBarHeight + kMargin, width,
                            std::min(most, m_parts.text->heightForWidth(width))});
  }

 private:
  Parts m_parts;
};

// The byte where the last UTF-8 character of `text` starts.
size_t lastCharacterStart(const std::string& text) {
  size_t i = text.size();
  while (i > 0 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80) --i;
  // A string made only of continuation bytes gives 0, so all of it is erased.
  return i > 0 ? i - 1 : 0;
}

}  // namespace

ZROverlayComposeSheet::ZROverlayComposeSheet(zroverlay::Overlay& overlay, std::unique_ptr<ZRPostSink> sink)
    : m_overlay(overlay), m_sink(std::move(sink)) {}

// The overlay may be gone already (the controller lets go of it before the plug-ins): a screen still up is only
// made inert, its controls no longer reaching this sheet.
ZROverlayComposeSheet::~ZROverlayComposeSheet() {
  for (const auto& button : {m_cancel, m_send}) {
    if (button) button->setAction({});
  }
  if (m_screen) m_screen->setHidden(true);
}

void ZROverlayComposeSheet::build() {
  ComposeScreen::Parts parts;
  parts.panel = std::make_shared<View>();
  parts.cancel = std::make_shared<Button>(Rect{}, "Cancel", [this] { finish(ZRComposeResult::Cancelled); });
  parts.send = std::make_shared<Button>(Rect{}, "Send", [this] { send(); });
  parts.send->titleLabel().setFont(zroverlay::kBoldSystemFont, 17.0f);
  parts.title = std::make_shared<Label>(Rect{}, "Post");
  parts.title->setFont(zroverlay::kBoldSystemFont, 17.0f);
  parts.title->setAlignment(zroverlay::TextAlignment::Center);
  parts.text = std::make_shared<Label>();
  parts.text->setLines(0);
  parts.text->setFont(zroverlay::kSystemFont, 16.0f);
  parts.thumbnail = std::make_shared<ImageView>();
  parts.thumbnail->setContentMode(zroverlay::ContentMode::AspectFit);
  m_textLabel = parts.text;
  m_cancel = parts.cancel;
  m_send = parts.send;
  m_thumbnail = parts.thumbnail;
  // The sheet keeps its own pointers to the parts it changes later, while the screen holds all of
  // them for layout.
  m_screen = std::make_shared<ComposeScreen>(std::move(parts));
}

void ZROverlayComposeSheet::present(const std::optional<std::string>& text, const std::string& picturePath,
                                    Completion completion) {
  if (!m_screen) build();
  m_text = text.value_or("");
  // A picture that fails to load is dropped along with its path, so the post goes without it.
  m_picture = picturePath.empty() ? nullptr : zroverlay::Image::load(picturePath);
  m_picturePath = m_picture ? picturePath : std::string();
  showText();
  m_thumbnail->setImage(m_picture);
  m_thumbnail->setHidden(!m_picture);
  // A pending completion is what lets insertText, deleteBackward and send do anything.
  m_completion = std::move(completion);
  m_overlay.present(m_screen, true);
}

void ZROverlayComposeSheet::dismiss() {
  if (m_screen) m_overlay.dismiss(m_screen, true);
}

void ZROverlayComposeSheet::insertText(const std::string& utf8) {
  if (!m_completion) return;
  m_text += utf8;
  showText();
}

void ZROverlayComposeSheet::deleteBackward() {
  if (!m_completion || m_text.empty()) return;
  m_text.erase(lastCharacterStart(m_text));
  showText();
}

void ZROverlayComposeSheet::showText() {
  m_textLabel->setText(m_text);
  // The cast holds because build only ever makes a ComposeScreen.
  static_cast<ComposeScreen&>(*m_screen).fitText();
}

void ZROverlayComposeSheet::send() {
  if (!m_completion) return;
  Post post{m_text, m_picture ? std::optional<std::string>(m_picturePath) : std::nullopt};
  // On failure the completion stays, so the text and picture remain for another Send.
  if (!m_sink || !m_sink->deliver(post)) {
    m_overlay.showAlert("Cannot Send", "The post could not be kept. It is still here to send again.", {"OK"}, {});
    return;
  }
  finish(ZRComposeResult::Sent);
}

// Clearing the completion before calling it lets that call present the sheet again without its new
// completion being wiped.
void ZROverlayComposeSheet::finish(ZRComposeResult result) {
  // Once only: a second tap while the sheet leaves does nothing.
  if (Completion completion = std::exchange(m_completion, nullptr)) completion(result);
}

}  // namespace zrplugins

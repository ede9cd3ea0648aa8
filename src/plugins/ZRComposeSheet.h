// The sheet on which the player edits a post before sending it: its text and picture, with Send and Cancel. Send
// hands the post to the sheet's sink; the completion then reports it sent, or cancelled.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ZROverlay.h"
#include "ZRPostSink.h"

namespace zrplugins {

enum class ZRComposeResult { Cancelled, Sent };

class ZRComposeSheet {
 public:
  using Completion = std::function<void(ZRComposeResult)>;
  virtual ~ZRComposeSheet() = default;

  // Shows the sheet with `text` (none: empty) and the picture read from `picturePath` (empty or unreadable:
  // none); `completion` runs once, when the player sends or cancels. The sheet stays up until dismiss().
  virtual void present(const std::optional<std::string>& text, const std::string& picturePath,
                       Completion completion) = 0;
  virtual void dismiss() = 0;
};

// The player's sheet: a modal screen of the overlay (a panel with Cancel and Send over a text box and the
// picture's thumbnail). Text typed while it is up is added to the post; backspace takes the last character away.
// A post the sink refuses is not lost: the sheet stays up with an alert saying so.
class ZROverlayComposeSheet : public ZRComposeSheet {
 public:
  ZROverlayComposeSheet(zroverlay::Overlay& overlay, std::unique_ptr<ZRPostSink> sink);
  ~ZROverlayComposeSheet() override;

  void present(const std::optional<std::string>& text, const std::string& picturePath, Completion completion) override;
  void dismiss() override;

  // Editing, while the sheet is up.
  void insertText(const std::string& utf8);
  void deleteBackward();
  const std::string& text() const { return m_text; }
  bool hasPicture() const { return m_picture != nullptr; }
  const zroverlay::ViewPtr& screen() const { return m_screen; }

 private:
  void build();
  void finish(ZRComposeResult result);
  void send();
  void showText();

  zroverlay::Overlay& m_overlay;
  std::unique_ptr<ZRPostSink> m_sink;
  zroverlay::ViewPtr m_screen;
  std::shared_ptr<zroverlay::Label> m_textLabel;
  std::shared_ptr<zroverlay::Button> m_cancel;
  std::shared_ptr<zroverlay::Button> m_send;
  std::shared_ptr<zroverlay::ImageView> m_thumbnail;
  std::string m_text;
  std::string m_picturePath;
  std::shared_ptr<zroverlay::Image> m_picture;
  Completion m_completion;
};

}  // namespace zrplugins

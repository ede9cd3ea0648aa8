// The text-entry screen the keyboard-input plug-in shows over the paused game: a title bar with the prompt and a
// Done control, a text box holding the text (the initial value at first, the caret at its end) and, when the game
// asked for the number pad, a hint that numbers are wanted (a hint only: any text may be typed). Typed text and
// editing keys reach the box through the overlay's keyboard focus; return acts as Done, escape cancels.
#pragma once

#include <memory>
#include <string>

#include "ZROverlay.h"

namespace zrplugins {

class ZRKeyboardInputViewController;

class ZRKeyboardInputViewControllerDelegate {
 public:
  virtual ~ZRKeyboardInputViewControllerDelegate() = default;
  virtual void keyboardInputDidFinish(ZRKeyboardInputViewController& screen, const std::string& inputText) = 0;
  virtual void keyboardInputWasCancelled() = 0;
};

// The keyboard kinds the game may ask for; the desktop's keyboard types anything either way.
enum class ZRKeyboardType { Default = 0, NumberPad = 2 };

class ZRKeyboardInputViewController : public zroverlay::View {
 public:
  ZRKeyboardInputViewController();
  ~ZRKeyboardInputViewController() override;

  void setDelegate(ZRKeyboardInputViewControllerDelegate* delegate) { m_delegate = delegate; }  // not owned
  void setDisplayNumberPad(bool numberPad) { m_displayNumberPad = numberPad; }
  bool displayNumberPad() const { return m_displayNumberPad; }
  void setPrompt(const std::string& prompt);
  const std::string& prompt() const;
  zroverlay::TextView& textView() { return *m_textView; }
  ZRKeyboardType keyboardType() const { return m_keyboardType; }

  // The screen is up in `overlay`: the keyboard kind follows displayNumberPad and the text box takes the typing.
  void screenDidAppear(zroverlay::Overlay& overlay);
  // The Done control: tells the delegate the text.
  void finishedEnteringText();

 protected:
  void layout() override;

 private:
  ZRKeyboardInputViewControllerDelegate* m_delegate = nullptr;
  bool m_displayNumberPad = false;
  ZRKeyboardType m_keyboardType = ZRKeyboardType::Default;
  std::shared_ptr<zroverlay::View> m_navigationBar;
  std::shared_ptr<zroverlay::Label> m_navBarTitle;
  std::shared_ptr<zroverlay::Button> m_doneButton;
  std::shared_ptr<zroverlay::TextView> m_textView;
  std::shared_ptr<zroverlay::Label> m_hint;
};

}  // namespace zrplugins

// The keyboard-input plug-in ("keyboardinput"): the game asks the player for a line of text with
// "KeyboardInput" (prompt, initial value, number-pad flag). The text-entry screen comes up over the game, paused
// on the game's behalf, and the answer comes back as the external event "keyboardInputEntered" (the text, byte
// for byte) or "keyboardInputCancelled" (""), raised before the screen goes and the game plays again.
//
// A request is cancelled at once, with no screen and no pause, before the game's first frame and while the screen
// is already up for an earlier request; a scene change cancels the open request. Each request gets exactly one
// answer, and each pause is followed by exactly one play.
#pragma once

#include <memory>
#include <string>

#include "ZRExternalFunctionTypes.h"
#include "ZRKeyboardInputViewController.h"
#include "ZRNotificationCenter.h"
#include "ZRPluginSupport.h"

namespace zrplugins {

class ZRKeyboardInputSupport : public zrshell::ZRPluginSupport, private ZRKeyboardInputViewControllerDelegate {
 public:
  explicit ZRKeyboardInputSupport(zrshell::ZRGameViewController* controller);
  ~ZRKeyboardInputSupport() override;

  static const char* pluginIdentifier() { return "keyboardinput"; }

  // "KeyboardInput": a non-zero flag asks for the number pad.
  void keyboardInput(zrshell::ZRGameViewController* context, ZRExternalObject prompt, ZRExternalObject initialValue,
                     int32_t displayNumberPad);
  // The cancel step: "keyboardInputCancelled", then the screen closes. Nothing when no screen is open.
  void keyboardInputWasCancelled() override;

  const std::shared_ptr<ZRKeyboardInputViewController>& keyboardInputViewController() const { return m_screen; }
  bool isOpen() const { return m_open; }

 protected:
  void registerExternalFunctions() override;

 private:
  void keyboardInputDidFinish(ZRKeyboardInputViewController& screen, const std::string& inputText) override;
  void raise(const char* event, const std::string& value);
  void closeScreen();

  std::shared_ptr<ZRKeyboardInputViewController> m_screen;
  // Open from the request's pause until its answer: the screen is up and this plug-in owes the game one play.
  bool m_open = false;
  zrplatform::NotificationCenter::Token m_sceneObserver = 0;
};

}  // namespace zrplugins

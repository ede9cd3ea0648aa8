/*
 * Serves the game's "KeyboardInput" call. An accepted request sets the open flag, watches for
 * scene changes, pauses the game and presents the shared text-entry screen, which is configured
 * before it is told it appeared. The screen reports Done or cancel through the delegate methods.
 * Each of those raises one event and then closes: the observer goes, the open flag clears,
 * keyboard focus and the screen are removed, and the game plays.
 */
#include "ZRKeyboardInputSupport.h"

#include "ZREngine.h"
#include "ZRExternalFunctionTable.h"
#include "ZRGameViewController.h"
#include "ZRShellNotifications.h"

namespace zrplugins {

ZRKeyboardInputSupport::ZRKeyboardInputSupport(zrshell::ZRGameViewController* controller)
    : ZRPluginSupport(controller), m_screen(std::make_shared<ZRKeyboardInputViewController>()) {
  m_screen->setDelegate(this);
}

ZRKeyboardInputSupport::~ZRKeyboardInputSupport() {
  // The screen is held through a shared pointer and may outlive the plug-in; clearing the delegate
  // keeps its Done, return and escape from calling into a destroyed object.
  m_screen->setDelegate(nullptr);
  if (m_sceneObserver) zrplatform::defaultCenter().removeObserver(m_sceneObserver);
}

void ZRKeyboardInputSupport::registerExternalFunctions() {
  zrshell::ZRGameViewController* controller = gameViewController();
  ZRExternalFunctionTable::externalFunctionTableForState(controller->gameState()->luaState)
      .registerTarget(sharedTarget(this), controller, &ZRKeyboardInputSupport::keyboardInput, "KeyboardInput");
}

void ZRKeyboardInputSupport::keyboardInput(zrshell::ZRGameViewController*, ZRExternalObject prompt,
                                           ZRExternalObject initialValue, int32_t displayNumberPad) {
  zrshell::ZRGameViewController* controller = gameViewController();
  // Refused: answered at once, and nothing shown, paused or played for it.
  if (m_open || !controller->readyToPlay()) {
    raise("keyboardInputCancelled", "");
    return;
  }
  m_open = true;
  m_sceneObserver = zrplatform::defaultCenter().addObserver(
      zrshell::ZRSceneDidChangeNotification, nullptr,
      [this](const zrplatform::Notification&) { keyboardInputWasCancelled(); });
  controller->pauseInitiatedBySystem(false);
  // Set before screenDidAppear, which reads this flag to pick the keyboard kind and to show or
  // hide the hint.
  m_screen->setDisplayNumberPad(displayNumberPad != 0);
  zroverlay::Overlay& overlay = controller->overlay();
  overlay.present(m_screen, true);
  m_screen->setPrompt(prompt.value_or(""));
  m_screen->textView().setText(initialValue.value_or(""));
  m_screen->screenDidAppear(overlay);
}

void ZRKeyboardInputSupport::keyboardInputDidFinish(ZRKeyboardInputViewController&, const std::string& inputText) {
  if (!m_open) return;  // a second Done
  raise("keyboardInputEntered", inputText);
  closeScreen();
}

void ZRKeyboardInputSupport::keyboardInputWasCancelled() {
  if (!m_open) return;
  raise("keyboardInputCancelled", "");
  closeScreen();
}

void ZRKeyboardInputSupport::raise(const char* event, const std::string& value) {
  // The length travels with the pointer, so the text reaches the game byte for byte, embedded zero
  // bytes included.
  const char* values[] = {value.data()};
  const size_t lengths[] = {value.size()};
  ZR_RaiseExternalEventWithLengths(gameViewController()->gameState(), event, values, lengths, 1);
}

void ZRKeyboardInputSupport::closeScreen() {
  zrshell::ZRGameViewController* controller = gameViewController();
  zrplatform::defaultCenter().removeObserver(m_sceneObserver);
  m_sceneObserver = 0;
  // Marked closed before the screen is dismissed, so a scene change or a second Done during the
  // dismissal finds nothing open and raises nothing more.
  m_open = false;
  controller->overlay().setKeyboardFocus(nullptr);
  controller->overlay().dismiss(m_screen, true);
  controller->play();
}

}  // namespace zrplugins

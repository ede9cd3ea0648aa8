// Keyboard input through the overlay: it reaches the focused text box only while that box is shown on the
// topmost screen, and a composition shows without becoming text until it is inserted.
#include <gtest/gtest.h>

#include "ZROverlay.h"

namespace zroverlay {
namespace {

TEST(OverlayTextInput, ReachesTheFocusedBoxOnlyWhileItIsOnTop) {
  struct Case {
    const char* name;
    const char* situation;
    bool reaches;
  } cases[] = {
      {"on the topmost screen", "screen", true},
      {"in the root layer, nothing above", "root", true},
      {"covered by an alert", "alert", false},
      {"covered by another screen", "screen over", false},
      {"its screen leaving", "dismissed", false},
      {"hidden", "hidden", false},
      {"in the root layer under a screen", "root under screen", false},
      {"no focus", "none", false},
  };
  for (const auto& c : cases) {
    Overlay overlay;
    const std::string s = c.situation;
    auto screen = std::make_shared<View>();
    auto box = std::make_shared<TextView>(Rect{10, 10, 200, 100});
    screen->addChild(box);
    if (s.rfind("root", 0) == 0)
      overlay.root().addChild(box);
    else
      overlay.present(screen);
    if (s == "alert") overlay.showAlert("Wait", "", {"OK"}, {});
    if (s == "screen over" || s == "root under screen") overlay.present(std::make_shared<View>());
    if (s == "dismissed") overlay.dismiss(screen, true);
    if (s == "hidden") box->setHidden(true);
    if (s != "none") overlay.setKeyboardFocus(box);
    EXPECT_EQ(overlay.keyboardFocus() == box.get(), c.reaches) << c.name;
    EXPECT_EQ(overlay.insertText("hi"), c.reaches) << c.name;
    EXPECT_EQ(overlay.pressKey(EditKey::Left), c.reaches) << c.name;
    EXPECT_EQ(box->text(), c.reaches ? "hi" : "") << c.name;
    EXPECT_EQ(box->caret(), c.reaches ? 1u : 0u) << c.name;
  }
}

TEST(OverlayTextInput, ACompositionIsShownUntilInsertedAndKeysActOnTheText) {
  Overlay overlay;
  auto box = std::make_shared<TextView>(Rect{0, 0, 100, 40});
  overlay.root().addChild(box);
  overlay.setKeyboardFocus(box);
  box->setText("ab");
  EXPECT_TRUE(overlay.setMarkedText("´"));
  EXPECT_EQ(box->markedText(), "´");
  EXPECT_EQ(box->text(), "ab");
  overlay.insertText("é");  // the composed character replaces the composition
  EXPECT_EQ(box->markedText(), "");
  EXPECT_EQ(box->text(), "abé");
  // Without actions, return breaks the line and escape does nothing.
  overlay.pressKey(EditKey::Return);
  overlay.pressKey(EditKey::Escape);
  EXPECT_EQ(box->text(), "abé\n");
  int returns = 0, escapes = 0;
  box->setReturnAction([&] { ++returns; });
  box->setEscapeAction([&] { ++escapes; });
  overlay.pressKey(EditKey::Return);
  overlay.pressKey(EditKey::Escape);
  EXPECT_EQ(box->text(), "abé\n");
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(escapes, 1);
}

}  // namespace
}  // namespace zroverlay

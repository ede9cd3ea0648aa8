// The keyboard-input plug-in: every path answers each request exactly once, the answer arrives while the screen
// is still up and before the game plays again, pauses and plays balance, and the text reaches the scripts byte
// for byte after typing, editing keys and pastes.
#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "ZRKeyboardInputSupport.h"
#include "ZRShellNotifications.h"

namespace {

using Lines = std::vector<std::string>;
using zrplugins::ZRKeyboardInputSupport;
using zroverlay::EditKey;

// Prompt 'Name?', initial value 'Bob' and flag 0, which picks the default keyboard (see the
// keyboard-kind test).
const char* kRequest = "'KeyboardInput', 'Name?', 'Bob', 0";

// Runs one step of a case: "request [ARGS]", "type TEXT", "key NAME", "Done" (the control), "Done twice" (the
// screen's action, as a double tap gives it), "scene change".
void step(zrtest::PluginShell& shell, const std::string& what) {
  // Each overlay call reports whether it took the input, so a step that lands with no focused text
  // view fails the case.
  zroverlay::Overlay& overlay = shell.controller().overlay();
  if (what == "request") return shell.call(kRequest);
  // Drops "request " and passes the rest as the arguments after 'KeyboardInput'.
  if (what.rfind("request ", 0) == 0) return shell.call("'KeyboardInput', " + what.substr(8));
  if (what.rfind("type ", 0) == 0) {
    EXPECT_TRUE(overlay.insertText(what.substr(5))) << what;
    return;
  }
  if (what.rfind("key ", 0) == 0) {
    const std::string name = what.substr(4);
    // Any name other than the four listed maps to Right, so "key right" and any unknown name alike
    // press Right.
    const EditKey key = name == "return"      ? EditKey::Return
                        : name == "escape"    ? EditKey::Escape
                        : name == "backspace" ? EditKey::Backspace
                        : name == "left"      ? EditKey::Left
                                              : EditKey::Right;
    EXPECT_TRUE(overlay.pressKey(key)) << what;
    return;
  }
  if (what == "Done") {
    EXPECT_TRUE(overlay.pressControl("Done"));
    return;
  }
  if (what == "Done twice") {
    // Calls the screen's finish action twice in a row, as a double tap does. Only the first call
    // may answer.
    auto screen = shell.plugin<ZRKeyboardInputSupport>()->keyboardInputViewController();
    screen->finishedEnteringText();
    screen->finishedEnteringText();
    return;
  }
  // The plug-in takes the shell's scene-change notification as a cancel. A second one, with
  // nothing open, must do nothing.
  if (what == "scene change") return zrplatform::defaultCenter().post(zrshell::ZRSceneDidChangeNotification);
  ADD_FAILURE() << "unknown step " << what;
}

TEST(KeyboardInput, EveryPathAnswersOnceBeforeTheScreenGoesAndPlaysOncePerPause) {
  // In the expected events, "screens 1" shows the answer arrived while the screen was still up,
  // and "play screens 0" shows play resumed only after it went.
  const std::string pause = "behaviorInitiatedPause";
  const std::string entered = "event keyboardInputEntered ";
  const std::string cancelled = "event keyboardInputCancelled '' screens 1";
  const std::string resumed = "play screens 0";
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    Lines events;
  } cases[] = {
      {"typed, then Done", {"request", "type  Jr", "Done"}, {pause, entered + "'Bob Jr' screens 1", resumed}},
      {"return acts as Done", {"request", "key return"}, {pause, entered + "'Bob' screens 1", resumed}},
      {"no initial value, Done", {"request 'Name?', nil, 0", "Done"}, {pause, entered + "'' screens 1", resumed}},
      {"escape cancels", {"request", "type x", "key escape"}, {pause, cancelled, resumed}},
      {"a scene change cancels, a later one does nothing",
       {"request", "scene change", "scene change"}, {pause, cancelled, resumed}},
      {"a second request is cancelled at once, the first goes on",
       {"request", "request 'Again?', 'x', 1", "Done"},
       {pause, cancelled, entered + "'Bob' screens 1", resumed}},
      {"a double Done answers once", {"request", "Done twice", "Done twice"},
       {pause, entered + "'Bob' screens 1", resumed}},
      {"asked again after an answer", {"request", "Done", "request", "key escape"},
       {pause, entered + "'Bob' screens 1", resumed, pause, cancelled, resumed}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh shell that has launched and played its first frame, so no state
    // carries over between cases.
    zrtest::PluginShell shell;
    shell.launch();
    for (const std::string& what : c.steps) step(shell, what);
    EXPECT_EQ(shell.events(), c.events) << c.name;
    // A pause count of 0 after each case means every pause was matched by exactly one play.
    EXPECT_EQ(shell.pauseCount(), 0) << c.name;
    EXPECT_TRUE(shell.controller().overlay().screens().empty()) << c.name;
    EXPECT_EQ(shell.controller().overlay().keyboardFocus(), nullptr) << c.name;
    EXPECT_FALSE(shell.plugin<ZRKeyboardInputSupport>()->isOpen()) << c.name;
  }
}

TEST(KeyboardInput, ARequestBeforeTheFirstFrameIsCancelledWithoutPauseOrPlay) {
  zrtest::PluginShell shell;
  // Loads without playing a first frame, and events() throws away what loading logged so only the
  // request's events are checked.
  shell.load();
  shell.events();
  const int pauses = shell.pauseCount();
  step(shell, "request");
  EXPECT_EQ(shell.events(), (Lines{"event keyboardInputCancelled '' screens 0"}));
  EXPECT_EQ(shell.pauseCount(), pauses);
  EXPECT_TRUE(shell.controller().overlay().screens().empty());
  // The cancelled request must not have started play either.
  EXPECT_FALSE(shell.controller().readyToPlay());
}

TEST(KeyboardInput, TheScreenShowsThePromptTheValueAndTheKeyboardKindAsked) {
  struct Case {
    const char* flag;
    zrplugins::ZRKeyboardType type;
  } cases[] = {{"0", zrplugins::ZRKeyboardType::Default},
               {"1", zrplugins::ZRKeyboardType::NumberPad},
               {"2", zrplugins::ZRKeyboardType::NumberPad},
               {"-1", zrplugins::ZRKeyboardType::NumberPad}};
  // Flag 0 gives the default keyboard; every other value tried, negatives included, gives the
  // number pad.
  for (const auto& c : cases) {
    zrtest::PluginShell shell;
    shell.launch();
    shell.call(std::string("'KeyboardInput', 'How many?', '12', ") + c.flag);
    auto screen = shell.plugin<ZRKeyboardInputSupport>()->keyboardInputViewController();
    EXPECT_EQ(shell.controller().overlay().screens(), (std::vector<zroverlay::ViewPtr>{screen})) << c.flag;
    EXPECT_EQ(screen->prompt(), "How many?");
    EXPECT_EQ(screen->textView().text(), "12");
    // The caret starts at the end of the initial value.
    EXPECT_EQ(screen->textView().caret(), 2u);
    EXPECT_EQ(screen->keyboardType(), c.type) << c.flag;
    EXPECT_EQ(shell.controller().overlay().keyboardFocus(), &screen->textView());
    // The kinds are hints: letters are taken under the number pad too.
    step(shell, "type abc");
    step(shell, "Done");
    EXPECT_EQ(shell.values(), (Lines{"12abc"})) << c.flag;
  }
}

TEST(KeyboardInput, TheTextReachesTheScriptsByteForByte) {
  struct Case {
    // Lua escapes such as \0 and \255 put a NUL and a 0xFF byte into the value, so the expected
    // text is built with an explicit length of 4 so that the NUL does not end it.
    const char* initial;  // a Lua string literal
    std::vector<std::string> steps;
    std::string expected;
  } cases[] = {
      {R"("a\0b\255")", {"type Zoë 🎮"}, std::string("a\0b\xff", 4) + "Zoë 🎮"},
      // Backspace takes the whole emoji; left steps over "ë" (two bytes) as one character.
      {R"("Zoë 🎮")", {"key backspace", "key left", "key left", "type X"}, "ZoXë "},
      // A byte that is no character is stepped over and deleted alone.
      {R"("a\255")", {"key left", "key backspace", "key right", "type !"}, "\xff!"},
      {R"("")", {"key backspace", "key left", "key right", "type é"}, "é"},
      {R"("ab")", {"key left", "type \n"}, "a\nb"},
  };
  // In the second case, backspace removes the 4-byte emoji, the two lefts step over the space and
  // "ë", and X goes in before "ë", giving "ZoXë ". In the last case, a typed newline is inserted
  // as text rather than acting as Return.
  for (const auto& c : cases) {
    zrtest::PluginShell shell;
    shell.launch();
    shell.call(std::string("'KeyboardInput', 'Name?', ") + c.initial + ", 0");
    for (const std::string& what : c.steps) step(shell, what);
    step(shell, "Done");
    EXPECT_EQ(shell.values(), (Lines{c.expected})) << c.initial;
  }
}

}  // namespace

// The plug-ins' screens drawn over a plain game frame, compared with golden PNGs (each channel within 3): the
// text-entry screen with its caret inside the text, with the numbers hint, and the in-app browser screen.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "GoldenPNG.h"
#include "OverlayGolden.h"
#include "RenderTestSupport.h"
#include "ZRKeyboardInputViewController.h"
#include "ZROpenURLSupportController.h"

namespace zrplugins {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct NoPage : ZRWebView {
  void loadRequest(const std::string&) override {}
  void setScalesPageToFit(bool) override {}
};

class ScreensDrawTest : public zrtest::GLTest {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    s_context = zrplatform::ZRGLContext::create(2, kWidth, kHeight, &error);
    ASSERT_TRUE(s_context) << error;
  }

  // Draws `screen`, presented in an overlay over a game frame, and compares it with the golden PNG `name`.
  static std::string differenceFromGolden(zroverlay::Overlay& overlay, const std::string& name) {
    return zrtest::overlayDifferenceFromGolden(overlay, kWidth, kHeight, ZR_GOLDEN_DIR, name);
  }
};

TEST_F(ScreensDrawTest, TheTextEntryScreen) {
  struct Case {
    const char* golden;
    bool numberPad;
    const char* text;
    int lefts;  // caret moves back from the end
  } cases[] = {
      {"text_entry.png", false, "Zoë Quill", 5},
      {"text_entry_numbers.png", true, "12", 0},
  };
  for (const auto& c : cases) {
    zroverlay::Overlay overlay;
    auto screen = std::make_shared<ZRKeyboardInputViewController>();
    overlay.present(screen);
    screen->setPrompt("Your name?");
    screen->setDisplayNumberPad(c.numberPad);
    screen->textView().setText(c.text);
    screen->screenDidAppear(overlay);
    for (int i = 0; i < c.lefts; ++i) overlay.pressKey(zroverlay::EditKey::Left);
    EXPECT_EQ(differenceFromGolden(overlay, c.golden), "") << c.golden;
  }
}

TEST_F(ScreensDrawTest, TheInAppBrowserScreen) {
  zroverlay::Overlay overlay;
  auto screen = std::make_shared<ZROpenURLSupportController>();
  screen->setWebView(std::make_unique<NoPage>());
  overlay.present(screen);
  screen->loadRequest("https://example.org/games/zestrel");
  EXPECT_EQ(differenceFromGolden(overlay, "in_app_browser.png"), "");
}

}  // namespace
}  // namespace zrplugins

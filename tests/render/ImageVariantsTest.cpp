// Which file an image name opens, by the main screen and the game's resolution independence.
#include <gtest/gtest.h>

#include <cstdio>

#include "SGImageProcessor.h"
#include "SGImageVariants.h"
#include "TestSupport.h"
#include "ZRScreenInfo.h"

namespace {

using zrplatform::ZRScreenInfo;

// Swaps in a main screen for one scope and puts the previous screen back on destruction, so a
// failing assertion cannot leave one test's screen in place for the next.
class ScreenGuard {
 public:
  explicit ScreenGuard(const ZRScreenInfo& screen) : m_saved(zrplatform::mainScreen()) {
    zrplatform::setMainScreen(screen);
  }
  ~ScreenGuard() { zrplatform::setMainScreen(m_saved); }

 private:
  ZRScreenInfo m_saved;
};

// One screen and the two answers the classifiers must give for it.
struct ScreenCase {
  ZRScreenInfo screen;
  bool retina;
  bool retina3x;
};

class ScreenTests : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenTests, ClassifyTheMainScreen) {
  ScreenGuard guard(GetParam().screen);
  EXPECT_EQ(SGImageProcessor::isRetinaDisplay(), GetParam().retina);
  EXPECT_EQ(SGImageProcessor::isRetinaDisplay3X(), GetParam().retina3x);
}

// The flags follow no single threshold on scale: scale 3 on a phone is only 3x, scale 1 on a 768 ×
// 1024 tablet is retina, and 1024 × 639 at scale 1 is not.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTests,
                         ::testing::Values(ScreenCase{{1.0, 320, 480}, false, false},   // phone
                                           ScreenCase{{2.0, 320, 480}, true, false},    // phone, scale 2
                                           ScreenCase{{2.0, 375, 667}, true, false},    // 750 is not above 768
                                           ScreenCase{{3.0, 414, 736}, false, true},    // phone, scale 3
                                           ScreenCase{{1.0, 768, 1024}, true, false},   // tablet
                                           ScreenCase{{2.0, 768, 1024}, true, true},    // tablet, scale 2
                                           ScreenCase{{1.0, 1024, 639}, false, false},  // smaller side decides
                                           ScreenCase{{1.5, 640, 960}, true, false}));

struct LookupCase {
  const char* name;
  const char* path;  // relative to the folder
  ZRScreenInfo screen;
  bool useVariants;
  std::vector<const char*> present;
  const char* opened;  // null when nothing opens
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }


class VariantLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(VariantLookup, OpensTheBestFileThere) {
  const auto& c = GetParam();
  zrtest::TempDir dir;
  for (const char* file : c.present) dir.write(file, file);  // each file holds its own name
  ScreenGuard guard(c.screen);
  // The path is built under the temp folder; with useVariants false only the exact name is opened.
  FILE* file = SGOpenImageVariant(dir.str() + "/" + c.path, c.useVariants);
  if (!c.opened) {
    EXPECT_EQ(file, nullptr);
    // Closes an unexpected handle so the failure does not leak it.
    if (file) fclose(file);
    return;
  }
  ASSERT_NE(file, nullptr);
  char contents[256] = {};
  // Reads at most 255 bytes into a zeroed buffer, so the contents stay a terminated string for
  // STREQ.
  fread(contents, 1, sizeof contents - 1, file);
  fclose(file);
  EXPECT_STREQ(contents, c.opened);
}

const ZRScreenInfo kPhone{1.0, 320, 480};
const ZRScreenInfo kPhone2x{2.0, 320, 480};
const ZRScreenInfo kPhone3x{3.0, 414, 736};
const ZRScreenInfo kTablet2x{2.0, 768, 1024};

// Scale 3 and the 2x tablet try @3x, then @2x, then the plain name, and scale 2 tries @2x then
// plain. Scale 1 picks the plain name even though an @2x file exists. In a.b/c the suffix goes
// before the path's last dot, which belongs to the folder name.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantLookup,
    ::testing::Values(
        LookupCase{"Scale2PrefersAt2x", "sprite.png", kPhone2x, true, {"sprite.png", "sprite@2x.png"}, "sprite@2x.png"},
        LookupCase{"Scale2FallsBackToPlain", "sprite.png", kPhone2x, true, {"sprite.png"}, "sprite.png"},
        LookupCase{"VariantsOffOpensPlainOnly", "sprite.png", kPhone2x, false, {"sprite@2x.png"}, nullptr},
        LookupCase{"Scale1OpensPlain", "sprite.png", kPhone, true, {"sprite.png", "sprite@2x.png"}, "sprite.png"},
        LookupCase{"Scale3StartsAt3x", "sprite.png", kPhone3x, true, {"sprite@2x.png", "sprite@3x.png"}, "sprite@3x.png"},
        LookupCase{"Scale3TriesAt2xNext", "sprite.png", kPhone3x, true, {"sprite.png", "sprite@2x.png"}, "sprite@2x.png"},
        LookupCase{"Tablet2xStartsAt3x", "sprite.png", kTablet2x, true, {"sprite@2x.png", "sprite@3x.png"}, "sprite@3x.png"},
        LookupCase{"DotInFolderName", "a.b/c", kPhone2x, true, {"a@2x.b/c", "a.b/c"}, "a@2x.b/c"},
        LookupCase{"NothingThere", "gone.png", kPhone2x, true, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The second argument sets the first suffix: 1 gives @2x and then the plain name, while 2 gives
// @3x first. A name with no dot, or with only a leading one, comes back alone; in a..png the
// suffix goes before the last dot.
TEST(VariantNames, NamesWithoutAUsableDotAreTriedUnchanged) {
  EXPECT_EQ(SGImageVariantNames("noext", 2), std::vector<std::string>{"noext"});
  EXPECT_EQ(SGImageVariantNames(".hidden", 2), std::vector<std::string>{".hidden"});
  EXPECT_EQ(SGImageVariantNames("a..png", 1), (std::vector<std::string>{"a.@2x.png", "a..png"}));
}

// A 3004-character path gets its suffix in full, with @3x first and the unchanged name third.
TEST(VariantNames, LongNamesAreNeverCutShort) {
  std::string path(3000, 'x');
  path += ".png";
  auto names = SGImageVariantNames(path, 2);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], std::string(3000, 'x') + "@3x.png");
  EXPECT_EQ(names[2], path);
}

}  // namespace

// The demo bundle's images and sounds: each loads, uploads and reports its size or duration. No script module
// reaches media yet, so this test is what loads them.
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "RenderTestSupport.h"
#include "SGImageProcessor.h"
#include "SGSound.h"
#include "ZRLog.h"
#include "ZROpenAL.h"
#include "ZRScreenInfo.h"

namespace {

// Joins a relative path onto the bundle root given by the ZR_DEMO_BUNDLE macro.
std::string demoFile(const std::string& relative) { return std::string(ZR_DEMO_BUNDLE) + "/" + relative; }

// width and height are what the probe and the import must report for that screen; hero.png gives
// different sizes at scale 1 and at scale 2.
struct DemoImage {
  const char* file;
  zrplatform::ZRScreenInfo screen;
  int width;
  int height;
  int premultiplied;
};

void PrintTo(const DemoImage& image, std::ostream* out) { *out << image.file << " at scale " << image.screen.scale; }

class DemoImages : public zrtest::GLTest, public ::testing::WithParamInterface<DemoImage> {};

TEST_P(DemoImages, LoadAndUpload) {
  const auto& expected = GetParam();
  zrplatform::ZRScreenInfo saved = zrplatform::mainScreen();
  // The main screen is swapped only for the probe and the import, and restored before the ASSERTs,
  // so a failure does not leave the changed screen for later tests.
  zrplatform::setMainScreen(expected.screen);
  SGImageProcessor processor;
  int32_t probedWidth = 0, probedHeight = 0;
  bool probed = processor.readDimensions(demoFile(expected.file), true, &probedWidth, &probedHeight);
  auto buffer = processor.import(demoFile(expected.file), 0, true);
  zrplatform::setMainScreen(saved);
  ASSERT_TRUE(probed);
  ASSERT_TRUE(buffer);
  // The texture is created when the buffer is baked; the copy into an SGImage then carries its
  // size, texture and premultiplied flag.
  buffer->bake();
  SGImage image = *buffer;
  LOGI("demo media: %s at scale %.0f is %d x %d (texture %u)", expected.file, expected.screen.scale, image.width,
       image.height, image.texture);
  EXPECT_NE(image.texture, 0u);
  EXPECT_EQ(image.width, expected.width);
  EXPECT_EQ(image.height, expected.height);
  EXPECT_EQ(probedWidth, expected.width);
  EXPECT_EQ(probedHeight, expected.height);
  EXPECT_EQ(image.premultiplied, expected.premultiplied);
  auto texels = drawTexture(image.texture, image.width, image.height);
  // Every demo image has an opaque texel at its centre.
  EXPECT_EQ(texels[static_cast<size_t>(image.height / 2) * image.width + image.width / 2][3], 255);
  image.freeImage();
}

// These two screens differ only in scale.
const zrplatform::ZRScreenInfo kPhone{1.0, 320, 480};
const zrplatform::ZRScreenInfo kPhone2x{2.0, 320, 480};

INSTANTIATE_TEST_SUITE_P(Bundle, DemoImages,
                         ::testing::Values(DemoImage{"images/hero.png", kPhone, 32, 32, 1},
                                           DemoImage{"images/hero.png", kPhone2x, 64, 64, 1},
                                           DemoImage{"images/backdrop.jpg", kPhone2x, 64, 48, 0},
                                           DemoImage{"images/badge.zrimage", kPhone, 16, 16, 1}));

struct DemoSound {
  const char* file;
  double seconds;
  int channels;
};

void PrintTo(const DemoSound& sound, std::ostream* out) { *out << sound.file; }

class DemoSounds : public ::testing::TestWithParam<DemoSound> {};

TEST_P(DemoSounds, DecodeIntoABuffer) {
  // The shared OpenAL context is made current before loading, so the buffers are created in it.
  ASSERT_NE(zrplatform::openALContext(), nullptr);
  alcMakeContextCurrent(zrplatform::openALContext());
  const auto& expected = GetParam();
  SGSound sound;
  ASSERT_TRUE(sound.loadFromFile(demoFile(expected.file).c_str()));
  auto facts = zrtest::bufferFacts(sound.buffers()[0]);
  // Seconds are bytes divided by bytes per frame, then by the rate: 0.5 s of 16-bit mono at 22050
  // Hz is 22050 bytes, and 22050 / 2 / 22050 = 0.5.
  double seconds = static_cast<double>(facts.size) / (facts.channels * facts.bits / 8) / facts.frequency;
  LOGI("demo media: %s lasts %.2f s (%d channel%s, %d Hz)", expected.file, seconds, facts.channels,
       facts.channels == 1 ? "" : "s", facts.frequency);
  EXPECT_NEAR(seconds, expected.seconds, 0.005);
  EXPECT_EQ(facts.channels, expected.channels);
  EXPECT_EQ(facts.frequency, 22050);
}

INSTANTIATE_TEST_SUITE_P(Bundle, DemoSounds,
                         ::testing::Values(DemoSound{"sounds/beep.ogg", 0.5, 1}, DemoSound{"sounds/click.caf", 0.1, 1},
                                           DemoSound{"sounds/clack.wav", 0.25, 1}));  // converted to mono

}  // namespace

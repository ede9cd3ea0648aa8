// A test with the process-wide OpenAL context current and a temporary folder for sound files.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include "MediaTestSupport.h"
#include "SGSound.h"
#include "TestSupport.h"
#include "ZROpenAL.h"

namespace zrtest {

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(zrplatform::openALContext(), nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(zrplatform::openALContext()));
    alGetError();
  }
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
  // A 0.1 s mono 16-bit WAV file of a constant level.
  std::string shortWave(const std::string& name) const {
    return writeLevelWave(path(name), 800, 1000);
  }

  TempDir dir;
};

}  // namespace zrtest

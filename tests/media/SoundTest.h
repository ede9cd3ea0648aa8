// A test with the process-wide OpenAL context current and a temporary folder for sound files.
#pragma once

#include <gtest/gtest.h>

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

  TempDir dir;
};

}  // namespace zrtest

// The plain HTTP helpers: a response is taken only whole, and only by the state that asked for it.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "ZRHttp.h"
#include "ZRMainQueue.h"

namespace {

TEST(ZRHttp, AResponseIsTakenOnlyWithEveryOutPointerAndOnlyByItsOwner) {
  lua_State* owner = luaL_newstate();
  lua_State* stranger = luaL_newstate();
  ZRSendHttpRequest(owner, "unsupported://x", "GET", "", 7);
  int32_t status = 0, callback = 0;
  std::string body = "unchanged";
  zrplatform::mainQueue().drainUntil([] { return false; }, 0.2);
  EXPECT_EQ(ZRGetHttpResponse(owner, nullptr, &body, &callback), 0);
  EXPECT_EQ(ZRGetHttpResponse(owner, &status, nullptr, &callback), 0);
  EXPECT_EQ(ZRGetHttpResponse(owner, &status, &body, nullptr), 0);
  EXPECT_EQ(ZRGetHttpResponse(stranger, &status, &body, &callback), 0);
  EXPECT_EQ(body, "unchanged");
  ASSERT_EQ(ZRGetHttpResponse(owner, &status, &body, &callback), 1);
  EXPECT_EQ(status, 999);
  EXPECT_EQ(body, "");
  EXPECT_EQ(callback, 7);
  EXPECT_EQ(ZRGetHttpResponse(owner, &status, &body, &callback), 0);
  lua_close(stranger);
  lua_close(owner);
}

}  // namespace

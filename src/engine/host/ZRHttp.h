// HTTP requests made for the scripts, and the first-in, first-out queue their responses wait in until a script
// takes them. Requests complete on the main queue; the queue is touched only on the main thread.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

struct lua_State;

// One response waiting to be taken: the HTTP status (999 when no response arrived), the body's bytes and the
// registry reference the request carried, in the Lua state that made the request.
struct ZRHttpResponseData {
  int32_t status;
  std::string data;
  int32_t callback;
  lua_State* owner;
};

constexpr int32_t kZRHttpNoResponse = 999;

// Starts a request for `owner`; exactly one response follows, even for a bad URL, a refused connection or a
// scheme other than http and https (999 and no body). A null method is GET, a null body empty.
void ZRSendHttpRequest(lua_State* owner, std::string_view url, const char* method, std::string_view body,
                       int32_t callbackRef);

// Takes the oldest response of `owner`: 1 with its parts, or 0 (taking nothing) when none waits or an out pointer
// is null. The caller owns the callback reference from then on.
int ZRGetHttpResponse(lua_State* owner, int32_t* status, std::string* body, int32_t* callbackRef);

// Drops every response and unfinished request of `owner`, whose Lua state is closing.
void ZRHttpForgetOwner(lua_State* owner);

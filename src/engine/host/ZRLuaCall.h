// Calls from native code into the scripts, in the three forms the engine uses.
#pragma once

#include "ZREngine.h"

struct lua_State;

// Message handler for protected script calls: logs the error with its traceback and hands it back.
int luaErrorHandler(lua_State* L);

// Keeps the message handler at registry reference 2 of a new engine state (right after the state itself).
void ZRKeepErrorHandler(lua_State* L);

extern "C" void ZR_Report_Error(ZR_State* state);

// How an entry point reports a failed script call after the message handler has logged it.
enum class ZRReport {
  None,         // nothing more
  ReportError,  // through ZR_Report_Error
  Message,      // the bare message, verbatim, under the given tag
};

// Calls the function below the `nargs` arguments on top of the stack, protected, with luaErrorHandler as the
// message handler. On success the `nresults` results are left on top; on failure the error is reported as asked
// and removed, and nothing is left. Either way the handler is gone and the rest of the stack is untouched.
int ZRCallScript(lua_State* L, int nargs, int nresults, ZRReport report = ZRReport::ReportError,
                 const char* tag = nullptr);

// Calls object:method(args...) for the object and `nargs` arguments on top of the stack, like ZRCallScript. The
// method is looked up inside the protected call, so an object that is no table fails as a script error would.
int ZRCallMethod(lua_State* L, const char* method, int nargs, int nresults, ZRReport report = ZRReport::ReportError,
                 const char* tag = nullptr);

// A protected call without a message handler whose error is dropped (shutdown, notices).
int ZRCallDroppingErrors(lua_State* L, int nargs, int nresults);

// An unprotected call: an error unwinds into the script call already under way. Only for native code that runs
// while a script call is in progress.
void ZRCallUnprotected(lua_State* L, int nargs, int nresults);

// Panic handler installed on every engine Lua state.
int ZRLuaPanic(lua_State* L);

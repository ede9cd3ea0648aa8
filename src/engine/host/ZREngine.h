// The engine's host interface: the engine state and the entry points through which a shell drives the scripts.
#pragma once

#include <stdint.h>
#include <stdio.h>

struct lua_State;
struct ZRDatabase;
class ZRRandom;
class ZRTableLuaFactory;

extern "C" {

typedef struct ZR_State ZR_State;

typedef struct ZRCallbackInfo {
  void (*loadingWillStart)(void* userData);
  void (*loadingWillEnd)(void* userData);
  void (*gameDidEnd)(void* userData);
  void* userData;
  int32_t (*callExternalFunction)(void* userData, ZR_State* state);
  void* externalFunctionUserData;
} ZRCallbackInfo;

// Registry references to interned strings; -2 once released.
typedef struct ZRLuaStringCache {
  int32_t game;
  int32_t resolution;
  int32_t networkEnabled;
  int32_t resolutionIndependence;
} ZRLuaStringCache;

// Registry references to script globals: 0 until taken, -1 for a nil global, -2 once released.
typedef struct ZRLuaGlobalCache {
  int32_t game;
  int32_t reset;
  int32_t render;
  int32_t loadProject;
  int32_t keyDown;
  int32_t keyUp;
  int32_t mouseDown;
  int32_t mouseUp;
  int32_t mouseMoved;
  int32_t touchDown;
  int32_t touchUp;
  int32_t touchMoved;
  int32_t touchCancel;
  int32_t accelerated;
  int32_t raiseExternalEvent;
  int32_t __lightuserdata_to_userdata;
} ZRLuaGlobalCache;

struct ZR_State {
  lua_State* luaState;
  ZRDatabase* database;
  ZRCallbackInfo callbacks;
  ZRRandom* random;
  ZRLuaStringCache strings;
  ZRLuaGlobalCache globals;
  // The table factory is kept here as well as in the script global `__tablefactory`, so teardown never trusts
  // a value a script may have replaced.
  ZRTableLuaFactory* tableFactory;
};

// Orientation codes handed to `deviceOrientationChanged`.
enum ZRDeviceOrientation {
  ZRDeviceOrientationLandscapeRight = 0,
  ZRDeviceOrientationLandscapeLeft = 1,
  ZRDeviceOrientationPortrait = 2,
  ZRDeviceOrientationPortraitUpsideDown = 3,
  ZRDeviceOrientationFaceUp = 4,
  ZRDeviceOrientationFaceDown = 5,
  ZRDeviceOrientationUnknown = 6,
};

// State
ZR_State* ZR_NewState(void);
void ZR_DestroyState(ZR_State* state);

// Start-up and game loading
void ZR_Init(ZR_State* state, const char* resourceDir, const char* saveDir);
int32_t ZR_LoadGame(ZR_State* state, const char* projectPath);
void ZR_LoadInitialScene(ZR_State* state);
void ZR_SetScreenSize(ZR_State* state, int32_t width, int32_t height);

// Frames, input and life cycle
void ZR_Update(ZR_State* state, double seconds);
void ZR_Play(ZR_State* state);
void ZR_Stop(ZR_State* state);
void ZR_SystemInitiatedPause(ZR_State* state);
void ZR_BehaviorInitiatedPause(ZR_State* state);
void ZR_TouchDown(ZR_State* state, int64_t touchId, int64_t touchCount, double x, double y);
void ZR_TouchMoved(ZR_State* state, int64_t touchId, double x, double y);
void ZR_TouchUp(ZR_State* state, int64_t touchId, int64_t touchCount, double x, double y);
void ZR_TouchCancel(ZR_State* state);
void ZR_MouseUp(ZR_State* state, double x, double y);
void ZR_Accelerated(ZR_State* state, double x, double y, double z);
void ZR_SetDeviceOrientation(ZR_State* state, uint32_t orientation, int32_t flag);
int32_t ZR_GetInterfaceOrientation(ZR_State* state);
void ZR_SetVolume(ZR_State* state, float volume);
void ZR_SetShouldChangeToScene(ZR_State* state, const char* sceneName);
void ZR_RaiseExternalEvent(ZR_State* state, const char* eventName, const char** values, int32_t count);
// The same with each value's length in bytes given, so texts holding NUL bytes reach the scripts whole.
void ZR_RaiseExternalEventWithLengths(ZR_State* state, const char* eventName, const char* const* values,
                                      const size_t* lengths, int32_t count);
bool ZR_JoystickConnectedChanged(ZR_State* state, const char* player, int32_t connected, const char* deviceName,
                                 int32_t vendorId, int32_t productId);
bool ZR_JoystickButtonChanged(ZR_State* state, const char* player, const char* button, int32_t pressed);
bool ZR_JoystickAnalogChanged(ZR_State* state, const char* player, const char* axis, float value);

// Readers of script values
bool ZR_isGameReady(ZR_State* state);
void ZR_GetIntendedDisplaySize(ZR_State* state, int32_t* width, int32_t* height);
int32_t ZR_JoystickGetPlayerType(ZR_State* state);
int32_t ZR_GetResolutionIndependenceLua(lua_State* L);

// Files
FILE* zr_fopen(const char* path, const char* mode);

// Zipped games: extracts every entry of the archive, keeping its folders and overwriting existing files, under
// the current directory or under `destination`. Entries whose names are absolute or step up with ".." are
// skipped. Returns 0, or the negative unzip error at which the extraction stopped.
int32_t ZR_ExtractGameAtPath(const char* archivePath);
int32_t ZR_ExtractGameAtPathTo(const char* archivePath, const char* destination);

}  // extern "C"

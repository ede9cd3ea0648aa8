// Every script function and value the native side calls or reads, in one place. How each is called:
//   P  protected, with luaErrorHandler (ZRCallScript / ZRCallMethod)
//   p  protected without a handler, error dropped (ZRCallDroppingErrors)
//   U  unprotected: an error unwinds into the script call under way (ZRCallUnprotected)
#pragma once

namespace zr::script {

// Called by name at each call (P).
inline constexpr const char* initEngine = "initEngine";
inline constexpr const char* loadInitialScene = "loadInitialScene";
inline constexpr const char* update = "update";
inline constexpr const char* play = "play";
inline constexpr const char* stop = "stop";
inline constexpr const char* systemInitiatedPause = "systemInitiatedPause";
inline constexpr const char* behaviorInitiatedPause = "behaviorInitiatedPause";
inline constexpr const char* setVolume = "setVolume";
inline constexpr const char* deviceOrientationChanged = "deviceOrientationChanged";
inline constexpr const char* getInterfaceOrientation = "getInterfaceOrientation";
inline constexpr const char* joystickConnectedChanged = "joystickConnectedChanged";
inline constexpr const char* joystickButtonChanged = "joystickButtonChanged";
inline constexpr const char* joystickAnalogAxisChanged = "joystickAnalogAxisChanged";

// The `devices` table and its setters (P, skipped unless `devices` is a table).
inline constexpr const char* devices = "devices";
inline constexpr const char* setRegion = "setRegion";
inline constexpr const char* setLanguage = "setLanguage";
inline constexpr const char* setOSName = "setOSName";
inline constexpr const char* setOSVersion = "setOSVersion";
inline constexpr const char* setDeviceModel = "setDeviceModel";
inline constexpr const char* setScreenSize = "setScreenSize";

// The game object: `game`:`setNeedsToChangeScene` (P) and the fields the readers walk.
inline constexpr const char* game = "game";
inline constexpr const char* setNeedsToChangeScene = "setNeedsToChangeScene";
inline constexpr const char* attributes = "attributes";
inline constexpr const char* displaySize = "displaySize";
inline constexpr const char* width = "width";
inline constexpr const char* height = "height";
inline constexpr const char* playerType = "playerType";
inline constexpr const char* value = "_value";

// Teardown and notices (p).
inline constexpr const char* shutdownEngine = "shutdownEngine";
inline constexpr const char* sharedAssetManager = "sharedAssetManager";
inline constexpr const char* sharedSoundManager = "sharedSoundManager";
inline constexpr const char* flushAssets = "flushAssets";
inline constexpr const char* tableAttributeModule = "zr.prototypical.attributes.TableAttribute";
inline constexpr const char* changedFromC = "changedFromC";

// Asked while a module call is under way (U).
inline constexpr const char* projectGetImageLoadInfo = "projectGetImageLoadInfo";
inline constexpr const char* project = "project";
inline constexpr const char* pathForImage = "pathForImage";
inline constexpr const char* pathForSound = "pathForSound";
inline constexpr const char* fixtureCollisionBegan = "fixtureCollisionBegan";
inline constexpr const char* fixtureCollisionEnded = "fixtureCollisionEnded";
inline constexpr const char* getNode = "getNode";
inline constexpr const char* logtrace = "logtrace";
inline constexpr const char* observeValueChange = "observeValueChange";
inline constexpr const char* removeObjectForKey = "removeObjectForKey";
inline constexpr const char* tostring = "tostring";

// Globals captured once after the engine chunk has run, in the order of ZRLuaGlobalCache.
inline constexpr const char* capturedGlobals[] = {
    "game",        "reset",       "render",      "loadProject",        "keyDown",
    "keyUp",       "mouseDown",   "mouseUp",     "mouseMoved",         "touchDown",
    "touchUp",     "touchMoved",  "touchCancel", "accelerated",        "raiseExternalEvent",
    "__lightuserdata_to_userdata",
};

}  // namespace zr::script

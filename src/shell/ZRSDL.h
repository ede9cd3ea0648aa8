// SDL, loaded when the player first opens a window, a rumble device or a web page (see ZRSharedLibraries.h): a
// headless run never needs it nor the display and sound libraries it brings along.
#pragma once

#include <SDL.h>

#include <string>

#include "ZRSharedLibraries.h"

// Every SDL function the player calls.
#define ZR_SDL_FUNCTIONS(X) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_DisableScreenSaver) X(SDL_EnableScreenSaver) X(SDL_GL_CreateContext) X(SDL_GL_DeleteContext) X(SDL_GL_GetDrawableSize) X(SDL_GL_MakeCurrent) X(SDL_GL_SetAttribute) X(SDL_GL_SetSwapInterval) X(SDL_GL_SwapWindow) X(SDL_GameControllerClose) X(SDL_GameControllerGetJoystick) X(SDL_GameControllerHasSensor) X(SDL_GameControllerOpen) X(SDL_GameControllerSetSensorEnabled) X(SDL_GetClipboardText) X(SDL_GetCurrentDisplayMode) X(SDL_GetCurrentVideoDriver) X(SDL_GetDisplayUsableBounds) X(SDL_GetError) X(SDL_GetWindowDisplayIndex) X(SDL_GetWindowID) X(SDL_GetWindowSize) X(SDL_HapticClose) X(SDL_HapticOpen) X(SDL_HapticRumbleInit) X(SDL_HapticRumblePlay) X(SDL_InitSubSystem) X(SDL_JoystickInstanceID) X(SDL_NumHaptics) X(SDL_OpenURL) X(SDL_PollEvent) X(SDL_PushEvent) X(SDL_QuitSubSystem) X(SDL_RegisterEvents) X(SDL_SetHint) X(SDL_SetWindowSize) X(SDL_StartTextInput) X(SDL_StopTextInput) X(SDL_WaitEventTimeout) X(SDL_free) 

namespace zrshell {

struct SDLFunctions {
  ZR_SDL_FUNCTIONS(ZR_LIBRARY_FUNCTION_POINTER)
};

// Loads SDL the first time (from any thread); false, with the reason in `*error`, when it cannot be loaded.
// Every later call gives the same answer.
bool sdlLoad(std::string* error);
// SDL's functions; only after sdlLoad has returned true.
const SDLFunctions& sdl();

}  // namespace zrshell

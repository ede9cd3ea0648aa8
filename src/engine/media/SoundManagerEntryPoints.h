// Plain entry points through which the shell suspends and resumes sound around audio interruptions.
#pragma once

struct lua_State;
class SoundManager;

// The manager held by the global `sharedSoundManager`, or null; the Lua stack is left as it was.
SoundManager* SoundManager_FromLuaState(lua_State* L);
// Suspend and resume the process-wide context and device: any argument works, null included.
void SoundManager_Suspend(SoundManager* manager);
void SoundManager_Resume(SoundManager* manager);

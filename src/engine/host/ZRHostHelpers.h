// The host helpers: the thin layer through which the engine reaches the machine. Clock, music, the system log and
// path joining are here; HTTP is in ZRHttp.h and the device facts in ZRHostFacts.h.
#pragma once

#include <stdint.h>

#include <string>

#include "ZRHostFacts.h"

extern "C" {

// Seconds since the clock's first reading, in single precision (see ZRDate).
double ZRGetSystemTime(void);
// Year, month, day, hour, minute, second and millisecond of the local time.
void ZRGetClockTime(uint32_t components[7]);

// Music, played by the shared music manager of the media library. A null name plays the empty name.
void ZRPlayAACFile(const char* name, int32_t loop);
void ZRPauseAACFile(void);
void ZRStopAACFile(void);
void SetAACFileVolume(float volume);
bool IsAACFilePlaying(void);

// Writes the text to the system log at the notice level; nothing for a null text.
void ZRLogDebugStatement(const char* text);

// The directory and the file name joined with one separator between them and none at the end, as a heap text the
// caller frees; a copy of the directory when the file name is null; null when the directory is null.
char* ZRPathForFile(const char* file, const char* directory);
}

// The joining rule of ZRPathForFile: runs of "/" become one, and a trailing "/" goes (except for "/" itself).
std::string ZRJoinPath(const std::string& directory, const std::string& file);

// Where ZRLogDebugStatement writes; the system log unless a test replaces it.
extern void (*g_zrSystemLog)(const char* text);

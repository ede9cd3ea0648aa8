// The plain entry points through which `platformWrappers` reaches the shared music manager.
#include "ZRHostHelpers.h"
#include "ZRMusicManager.h"

// A null name becomes the empty path, which the states read as no path: playing goes on, paused
// resumes, stopped stays stopped. Any nonzero loop means looping.
extern "C" void ZRPlayAACFile(const char* name, int32_t loop) {
  ZRMusicManager::sharedMusicManager().playMusic(name ? name : "", loop != 0);
}

extern "C" void ZRPauseAACFile(void) { ZRMusicManager::sharedMusicManager().pauseMusic(); }

extern "C" void ZRStopAACFile(void) { ZRMusicManager::sharedMusicManager().stopMusic(); }

extern "C" void SetAACFileVolume(float volume) { ZRMusicManager::sharedMusicManager().setVolume(volume); }

extern "C" bool IsAACFilePlaying(void) { return ZRMusicManager::sharedMusicManager().isPlaying(); }

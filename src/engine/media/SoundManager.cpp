#define AL_ALEXT_PROTOTYPES 1
#include "SoundManager.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>
#include <vector>

#include "ZROpenAL.h"

namespace {

void reportContextError(ALCdevice* device, const char* call) {
  ALCenum error = alcGetError(device);
  if (error != ALC_NO_ERROR) fprintf(stderr, "OpenAL context error %d in call to %s\n", error, call);
}

// Error checks mean something only with a context current: without one openal-soft answers every check with an
// error, which would report a fault on every call of a machine without sound or of a suspended manager.
void reportALError(const char* call) {
  if (alcGetCurrentContext()) zrplatform::checkOpenALError(call);
}

void reportBoth(const char* call) {
  reportALError(call);
  reportContextError(zrplatform::openALDevice(), call);
}

// Suspending the context alone leaves openal-soft mixing: the device itself is paused too.
void pauseDevice(bool pause) {
  ALCdevice* device = zrplatform::openALDevice();
  if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) return;
  if (pause) {
    alcDevicePauseSOFT(device);
  } else {
    alcDeviceResumeSOFT(device);
  }
}

// Makes the process-wide context current (or none), reporting a failure under `call`.
void makeContextCurrent(ALCcontext* context, const char* call) {
  alcMakeContextCurrent(context);
  reportContextError(zrplatform::openALDevice(), call);
}

}  // namespace

SoundManager::SoundManager() {
  ALCdevice* device = zrplatform::openALDevice();
  if (!device) reportContextError(nullptr, "SoundManager::SoundManager: alcOpenDevice");
  ALCcontext* context = zrplatform::openALContext();
  if (device && !context) reportContextError(device, "SoundManager::SoundManager: alcCreateContext");
  if (context) {
    makeContextCurrent(context, "SoundManager::SoundManager: alcMakeContextCurrent");
    reportALError("SoundManager::SoundManager");
  }
  for (int i = 0; i < kVoices; ++i) m_free.insert(new ZRAudioSource);
}

SoundManager::~SoundManager() {
  reportBoth("SoundManager::~SoundManager");
  if (ALCcontext* context = zrplatform::openALContext()) {
    makeContextCurrent(context, "SoundManager::~SoundManager: alcMakeContextCurrent");
  }
  // Every reserved voice, playing or not, is stopped: its owner hears that it is gone.
  const std::vector<ZRAudioSource*> reserved(m_reserved.begin(), m_reserved.end());
  for (ZRAudioSource* source : reserved) stopSource(source);
  for (ZRAudioSource* source : m_reserved) delete source;
  for (ZRAudioSource* source : m_free) delete source;
}

bool SoundManager::owns(ZRAudioSource* source) const { return m_reserved.count(source) || m_free.count(source); }

ZRAudioSource* SoundManager::reserveSource() {
  reportALError("SoundManager::reserveSource");
  if (m_free.empty()) return nullptr;
  ZRAudioSource* source = *m_free.begin();
  m_reserved.insert(source);
  m_free.erase(m_free.begin());
  source->setToDefault();
  return source;
}

void SoundManager::playSource(ZRAudioSource* source) {
  if (!owns(source)) return;
  m_playing.insert(source);
  source->play();
}

void SoundManager::restartSource(ZRAudioSource* source) {
  if (owns(source)) source->play();
}

void SoundManager::pauseSource(ZRAudioSource* source) {
  if (owns(source)) source->pause();
}

void SoundManager::stopSource(ZRAudioSource* source) {
  if (!owns(source)) return;
  source->stop();
  m_playing.erase(source);
  recycleSource(source);
  if (ZRAudioSource::FinishedCallback finished = source->finishedCallback()) finished(source);
}

void SoundManager::recycleSource(ZRAudioSource* source) {
  if (!owns(source)) return;
  source->unqueueBuffers();
  m_free.insert(source);
  m_reserved.erase(source);
}

void SoundManager::abandonSource(ZRAudioSource* source) {
  if (!owns(source)) return;
  source->setOwner(nullptr);
  source->setFinishedCallback(nullptr);
  if (!m_playing.count(source)) {
    recycleSource(source);  // never played: update() would never see it
  } else if (source->isLooping()) {
    stopSource(source);
  }
}

void SoundManager::update() {
  // The stopped voices are gathered first: a finished callback may stop or recycle other voices.
  std::vector<ZRAudioSource*> stopped;
  for (ZRAudioSource* source : m_playing) {
    if (source->isStopped()) stopped.push_back(source);
  }
  for (ZRAudioSource* source : stopped) {
    if (!m_playing.erase(source)) continue;  // already handled by an earlier callback
    recycleSource(source);
    if (ZRAudioSource::FinishedCallback finished = source->finishedCallback()) finished(source);
  }
}

void SoundManager::suspend() {
  reportBoth("SoundManager::suspend");
  ALCcontext* context = zrplatform::openALContext();
  if (!context) return;
  ZRAudioSource::holdAll(true);
  makeContextCurrent(nullptr, "SoundManager::suspend: alcMakeContextCurrent");
  alcSuspendContext(context);
  reportContextError(zrplatform::openALDevice(), "SoundManager::suspend: alcSuspendContext");
  pauseDevice(true);
}

void SoundManager::resume() {
  reportBoth("SoundManager::resume");
  ALCcontext* context = zrplatform::openALContext();
  if (!context) return;
  pauseDevice(false);
  ZRAudioSource::holdAll(false);
  makeContextCurrent(context, "SoundManager::resume: alcMakeContextCurrent");
  alcProcessContext(context);
  reportContextError(zrplatform::openALDevice(), "SoundManager::resume: alcProcessContext");
}

void SoundManager::makeCurrent() {
  if (ALCcontext* context = zrplatform::openALContext()) alcMakeContextCurrent(context);
}

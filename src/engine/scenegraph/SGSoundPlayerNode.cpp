#include "SGSoundPlayerNode.h"

#include "SGSound.h"
#include "SoundManager.h"

namespace {

// Set while any player computes: a player pulled from inside another's computation does nothing that time.
bool g_playerBusy = false;

// Holds the busy flag for one computation and clears it on every way out, a script error unwinding through the
// computation included (the sound input may pull a loader whose path lookup raises), so that one failure does
// not silence every player for good.
class BusyScope {
 public:
  BusyScope() { g_playerBusy = true; }
  ~BusyScope() { g_playerBusy = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace

SGSoundPlayerNode::SGSoundPlayerNode(SoundManager* soundManager) : m_soundManager(ZRLiveRefTo(soundManager)) {
  addClassBits(SGSoundPlayerNodeClass);
  addOutputPort(&playing, SGPortValueType::BOOLEAN);
  addInputPort(&sound, SGPortValueType::SOUND);
  for (SGPort* port : {&x, &y, &dx, &dy}) addInputPort(port, SGPortValueType::NUMBER);
  addInputPort(&sourceRelative, SGPortValueType::BOOLEAN);
  for (SGPort* port : {&volume, &pitch}) addInputPort(port, SGPortValueType::NUMBER);
  for (SGPort* port : {&loop, &trigger, &stop, &pause, &resume}) addInputPort(port, SGPortValueType::BOOLEAN);
  sourceRelative.storeValue(true);
  volume.storeValue(1.0f);
  pitch.storeValue(1.0f);
}

SGSoundPlayerNode::~SGSoundPlayerNode() {
  // A deleted manager has stopped its voices and told us, so a voice still held belongs to a live manager.
  SoundManager* manager = soundManager();
  if (m_voice && manager) manager->abandonSource(m_voice);
}

ZRAudioSource* SGSoundPlayerNode::reserveSourceIfNeeded() {
  if (m_voice) return m_voice;
  SoundManager* manager = soundManager();
  ZRAudioSource* voice = manager ? manager->reserveSource() : nullptr;
  if (!voice) return nullptr;
  m_voice = voice;
  voice->setOwner(this);
  voice->setFinishedCallback(&SGSoundPlayerNode::soundFinished);
  return voice;
}

void SGSoundPlayerNode::soundFinished(ZRAudioSource* voice) {
  auto* player = static_cast<SGSoundPlayerNode*>(voice->owner());
  if (!player) return;
  player->playing.storeValue(false);
  player->m_queued = 0;
  player->m_voice = nullptr;
}

void SGSoundPlayerNode::compute() {
  if (g_playerBusy) return;
  BusyScope busy;
  setDirty(false);

  // Inputs are read before acting on the voice: reading may compute other nodes and run script code, after which
  // the voice (or the manager) is looked at afresh.
  if (m_voice) {
    const bool pauseNow = pause.boolValue();
    const bool resumeNow = resume.boolValue();
    const bool stopNow = stop.boolValue();
    if (pauseNow && m_voice && soundManager()) soundManager()->pauseSource(m_voice);
    if (resumeNow && m_voice && soundManager()) soundManager()->playSource(m_voice);
    if (stopNow && m_voice && soundManager()) soundManager()->stopSource(m_voice);
  }
  if (trigger.boolValue()) {
    if (ZRAudioSource* voice = reserveSourceIfNeeded()) {
      if (!startPlayback(voice)) return;
    }
  }
  if (playing.storedValue()) followInputs();
}

bool SGSoundPlayerNode::startPlayback(ZRAudioSource* voice) {
  voice->setLooping(loop.boolValue());
  if (!m_queued) {
    std::shared_ptr<SGSound> toPlay = sound.soundValue();
    if (m_voice != voice || !soundManager()) return false;  // the voice went while the input was read
    if (!toPlay || toPlay->bufferCount() < 1) {
      voice->setOwner(nullptr);
      voice->setFinishedCallback(nullptr);
      soundManager()->recycleSource(voice);
      m_voice = nullptr;
      return false;
    }
    voice->queueBuffers(toPlay);
    m_queued = 1;
  }
  if (playing.storedValue()) {
    soundManager()->restartSource(voice);
  } else {
    voice->setRelative(sourceRelative.storedValue());  // the port's own value: a connection is not followed
    soundManager()->playSource(voice);
    playing.storeValue(true);
  }
  return true;
}

void SGSoundPlayerNode::followInputs() {
  const float px = x.numberValue(), py = y.numberValue();
  const float vx = dx.numberValue(), vy = dy.numberValue();
  const float gain = volume.numberValue(), factor = pitch.numberValue();
  ZRAudioSource* voice = m_voice;
  if (!voice || !soundManager()) return;
  voice->setLocation(px, py);
  voice->setVelocity(vx, vy);
  voice->setVolume(gain);
  voice->setPitch(factor);
}

SGPort* SGSoundPlayerNode::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::playing: return &playing;
    case SGPortID::sound: return &sound;
    case SGPortID::x: return &x;
    case SGPortID::y: return &y;
    case SGPortID::dx: return &dx;
    case SGPortID::dy: return &dy;
    case SGPortID::sourceRelative: return &sourceRelative;
    case SGPortID::volume: return &volume;
    case SGPortID::pitch: return &pitch;
    case SGPortID::loop: return &loop;
    case SGPortID::trigger: return &trigger;
    case SGPortID::stop: return &stop;
    case SGPortID::pause: return &pause;
    case SGPortID::resume: return &resume;
    default: return nullptr;
  }
}

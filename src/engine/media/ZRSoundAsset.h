// A sound asset: the file decoded into an OpenAL buffer when the asset is made. The sound is shared with the sound
// ports and voices that play it, so it can outlive its asset.
#pragma once

#include <memory>

#include "SGSound.h"
#include "ZRAsset.h"

class ZRSoundAsset : public ZRBaseAsset<SGSound> {
 public:
  // Decodes `path`; on failure writes "ZRSoundAsset::loadAsset error loading <path>" to standard error and holds
  // no sound. Without an audio device it holds no sound and reports nothing.
  ZRSoundAsset(const std::string& path, ZRIAssetObserver* observer);

  SGSound* asset() override { return m_sound.get(); }
  const std::shared_ptr<SGSound>& sound() const { return m_sound; }

 private:
  std::shared_ptr<SGSound> m_sound;
};

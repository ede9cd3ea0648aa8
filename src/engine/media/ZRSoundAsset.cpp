#include "ZRSoundAsset.h"

#include <cstdio>

#include "ZROpenAL.h"

ZRSoundAsset::ZRSoundAsset(const std::string& path, ZRIAssetObserver* observer) : ZRBaseAsset<SGSound>(path, observer) {
  // Without an audio device OpenAL can hold no sound: there is nothing to decode into, and nothing worth a report
  // for each sound of a game on a machine without sound.
  if (!zrplatform::openALContext()) return;
  m_sound = std::make_shared<SGSound>();
  if (m_sound->loadFromFile(path.c_str())) return;
  fprintf(stderr, "ZRSoundAsset::loadAsset error loading %s\n", path.c_str());
  m_sound.reset();
}

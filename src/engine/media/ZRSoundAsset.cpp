#include "ZRSoundAsset.h"

#include <cstdio>

ZRSoundAsset::ZRSoundAsset(const std::string& path, ZRIAssetObserver* observer)
    : ZRBaseAsset<SGSound>(path, observer), m_sound(std::make_shared<SGSound>()) {
  if (m_sound->loadFromFile(path.c_str())) return;
  fprintf(stderr, "ZRSoundAsset::loadAsset error loading %s\n", path.c_str());
  m_sound.reset();
}

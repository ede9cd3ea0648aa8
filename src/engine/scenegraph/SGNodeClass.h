// Node class bits: a node's class is the OR of its own bit and the bits of the classes it derives from.
#pragma once

#include <cstdint>

using SGNodeClass = int32_t;

inline constexpr SGNodeClass SGRenderNodeClass = 1;
inline constexpr SGNodeClass SGAttributeNodeClass = 2;
inline constexpr SGNodeClass SGArithmeticNodeClass = 4;
inline constexpr SGNodeClass SGAssetLoaderNodeClass = 8;
inline constexpr SGNodeClass SGClearNodeClass = 16;
inline constexpr SGNodeClass SGColorNodeClass = 32;
inline constexpr SGNodeClass SGImageLoaderNodeClass = 64;
inline constexpr SGNodeClass SGOrtho2DSpaceClass = 128;
inline constexpr SGNodeClass SGParticleSystemNodeClass = 256;
inline constexpr SGNodeClass SGReplicatorNodeClass = 512;
inline constexpr SGNodeClass SGSpaceClass = 1024;
inline constexpr SGNodeClass SGSpriteNodeClass = 2048;
inline constexpr SGNodeClass SGSoundListenerNodeClass = 4096;
inline constexpr SGNodeClass SGSoundLoaderNodeClass = 8192;
inline constexpr SGNodeClass SGSoundPlayerNodeClass = 16384;
inline constexpr SGNodeClass SGStringToImageNodeClass = 32768;
inline constexpr SGNodeClass SGWrapNodeClass = 65536;
inline constexpr SGNodeClass SGImageFlipNodeClass = 131072;

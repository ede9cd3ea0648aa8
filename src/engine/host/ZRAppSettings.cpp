/*
 * Reads the creator id, the game id and the game key text from the main bundle's info, giving 0
 * for a missing id and nothing for a missing text.
 */
#include "ZRAppSettings.h"

#include "ZRBundle.h"

const char* const ZRUserIDPlistKey = "ZRUserID";
const char* const ZRAppIDPlistKey = "ZRAppID";
const char* const ZRGameKeyTextPlistKey = "ZRGameKeyText";

int64_t getZestrlUserID(void) { return zrplatform::mainBundleInfo().integer(ZRUserIDPlistKey).value_or(0); }

int64_t getZestrelAppID(void) { return zrplatform::mainBundleInfo().integer(ZRAppIDPlistKey).value_or(0); }

std::optional<std::string> ZRGetGameKeyTextSetting() {
  return zrplatform::mainBundleInfo().string(ZRGameKeyTextPlistKey);
}

// The game's settings read from the main bundle's Info.plist.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>

extern "C" {

extern const char* const ZRUserIDPlistKey;  // "ZRUserID": the game creator's user id
extern const char* const ZRAppIDPlistKey;   // "ZRAppID": the game's id

// The two ids as 64-bit integers (a number, or a text of decimal digits); 0 when missing.
int64_t getZestrlUserID(void);
int64_t getZestrelAppID(void);
}

// "ZRGameKeyText": the text that keys the game key, when the bundle replaces the built-in one.
extern const char* const ZRGameKeyTextPlistKey;
std::optional<std::string> ZRGetGameKeyTextSetting();

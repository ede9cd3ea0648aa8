// Facts about the machine the game runs on, as the scripts' `devices` setters receive them.
#pragma once

extern "C" {
const char* ZRGetRegion(void);       // country code of the current locale, e.g. "US"
const char* ZRGetLanguage(void);     // language code of the current locale, e.g. "en"
const char* ZRGetOSName(void);       // the kernel's name, e.g. "Linux"
const char* ZRGetOSVersion(void);    // the kernel's release
const char* ZRGetDeviceModel(void);  // the machine's hardware name, e.g. "x86_64"
// The game's Documents folder, without a trailing separator; looked up once per process.
const char* iosGetDocumentsDirectory(void);
}

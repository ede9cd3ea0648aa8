// The game key: HMAC-SHA-256 of the bundle's ids under a certificate text shared with the tool that enciphers
// the game's files.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "ZRAppSettings.h"
#include "ZRCrypto.h"
#include "ZRCryptoBase.h"

namespace {

// The built-in key text: a self-signed certificate in PEM form, 940 bytes with its line ends. A bundle may name
// another text in its ZRGameKeyText setting; the enciphering side must use the same one.
const char* const kDefaultKeyLines[] = {
    "-----BEGIN CERTIFICATE-----",
    "MIICijCCAfOgAwIBAgIUFi4m48s2fZxqJXrqzB4JayDYpxkwDQYJKoZIhvcNAQEL",
    "BQAwVjEQMA4GA1UECgwHWmVzdHJlbDEPMA0GA1UECwwGUGxheWVyMTEwLwYDVQQD",
    "DChaZXN0cmVsIFBsYXllciBnYW1lIGRhdGEgZW5jaXBoZXJpbmcga2V5MCAXDTI2",
    "MTIxNDA2MzQ0OFoYDzIxMjYxMTIwMDYzNDQ4WjBWMRAwDgYDVQQKDAdaZXN0cmVs",
    "MQ8wDQYDVQQLDAZQbGF5ZXIxMTAvBgNVBAMMKFplc3RyZWwgUGxheWVyIGdhbWUg",
    "ZGF0YSBlbmNpcGhlcmluZyBrZXkwgZ8wDQYJKoZIhvcNAQEBBQADgY0AMIGJAoGB",
    "AN6NeUMadCG9yFzOkxd9l6GQIe3J+9RgyCtp26LCn4e2w7+hBZsSSusc3yai6iRv",
    "wNy3bDnGIGqkHfdcxYmNkParbi7rvM7OHkA48RyWGDDxQoGmWlErINDol46FPAww",
    "HHMm4WgUlieB2DpiK4DsUahptEC0qcih3OEUa07ZPzfRAgMBAAGjUzBRMB0GA1Ud",
    "DgQWBBRLWhMCfhaXdMwM+woFoQHLUyhGsjAfBgNVHSMEGDAWgBRLWhMCfhaXdMwM",
    "+woFoQHLUyhGsjAPBgNVHRMBAf8EBTADAQH/MA0GCSqGSIb3DQEBCwUAA4GBAAYK",
    "lkiId2NJRMpAMspcCHAXnvbpFXm8kjcbGwd0yDPmE0ItOKe8pZOdfDDAD5iTdVjP",
    "P8qeSUMHNChBbGOjWt5AMOJH9QyFxjCJKx9W/q6DuzOrhVGfrnSAEN+2DTw0/qLH",
    "Ww6SV7e/kpWsvBSsDeSv8cEG0iHVCN2epq4f9YDG",
    "-----END CERTIFICATE-----",
};

uint8_t g_gameKey[ZRCrypto::kGameKeyLength];
std::once_flag g_gameKeyBuilt;

}  // namespace

const std::string& ZRCrypto::defaultGameKeyText() {
  static const std::string text = [] {
    std::string assembled;
    for (const char* line : kDefaultKeyLines) assembled.append(line).append("\n");
    return assembled;
  }();
  return text;
}

std::string ZRCrypto::gameKeyText() { return ZRGetGameKeyTextSetting().value_or(defaultGameKeyText()); }

void ZRCrypto::makeGameKey(int64_t userId, int64_t appId, const std::string& keyText, uint8_t* out) {
  char message[2 * 21 + 1];
  int length = snprintf(message, sizeof message, "%" PRId64 "%" PRId64, userId, appId);
  zr::SHA256_CTX().hmac(message, size_t(length), keyText.data(), keyText.size(), out);
}

const uint8_t* ZRCrypto::getGameKey() {
  std::call_once(g_gameKeyBuilt, [] { makeGameKey(getZestrlUserID(), getZestrelAppID(), gameKeyText(), g_gameKey); });
  return g_gameKey;
}

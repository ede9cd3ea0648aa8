/*
 * One process-wide screen record, read by reference and replaced whole.
 */
#include "ZRScreenInfo.h"

namespace zrplatform {

namespace {
ZRScreenInfo g_mainScreen;
}

const ZRScreenInfo& mainScreen() { return g_mainScreen; }

void setMainScreen(const ZRScreenInfo& screen) { g_mainScreen = screen; }

}  // namespace zrplatform

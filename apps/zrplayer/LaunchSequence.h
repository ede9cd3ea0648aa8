// How the player starts a game once the controller exists: the view appears, the game project is loaded, the
// game starts with its first frame. This is the one place that the application delegate's start-up (start-up
// screen, start gate, loading indicator, plug-ins) will take over.
#pragma once

#include <string>

namespace zrshell {
class ZRGameViewController;
}

namespace zrplayer {

// `projectPath` empty: the bundle has no game project; that is logged and the start goes on without one.
void launchGame(zrshell::ZRGameViewController& controller, const std::string& projectPath);

}  // namespace zrplayer

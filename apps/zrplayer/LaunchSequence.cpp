#include "LaunchSequence.h"

#include "ZRGameViewController.h"
#include "ZRLog.h"

namespace zrplayer {

void launchGame(zrshell::ZRGameViewController& controller, const std::string& projectPath) {
  controller.viewDidAppear();
  if (projectPath.empty()) LOGE("zrplayer", "the bundle has no game project (no \"gameproj\" resource)");
  controller.loadGameFromPath(projectPath);
  controller.play();
}

}  // namespace zrplayer

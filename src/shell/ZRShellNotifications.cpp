/*
 * Defines the notification name strings the shell and plug-ins post and observe, each spelled
 * exactly as its constant.
 */
#include "ZRShellNotifications.h"

namespace zrshell {

const char* const ZRGameViewControllerAppeared = "ZRGameViewControllerAppeared";
const char* const ZRSceneDidChangeNotification = "ZRSceneDidChangeNotification";
const char* const ZRAppWillHibernate = "ZRAppWillHibernate";
const char* const ZRNetworkReachabilityChangedNotification = "ZRNetworkReachabilityChangedNotification";

}  // namespace zrshell

// The notifications through which the shell and the plug-ins meet; each name equals its constant's name.
#pragma once

namespace zrshell {

extern const char* const ZRGameViewControllerAppeared;
extern const char* const ZRSceneDidChangeNotification;
extern const char* const ZRAppWillHibernate;
extern const char* const ZRNetworkReachabilityChangedNotification;

}  // namespace zrshell

// Notifications reach the observers of their name (and sender) at once, in registration order; the application's
// life cycle posts them in the order the shell relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZRApplication.h"
#include "ZRNotificationCenter.h"

namespace {

using zrplatform::Notification;
using zrplatform::NotificationCenter;

// A post reaches the observers registered for its name, in registration order. A null-sender
// observer hears every post of the name, while the senderA observer hears only posts from senderA.
// A post from senderB or with no sender reaches only the null-sender observer, and "Other" is
// never posted.
TEST(NotificationCenter, PostsToObserversOfTheNameAndSender) {
  NotificationCenter center;
  std::vector<std::string> seen;
  int senderA = 0, senderB = 0;
  center.addObserver("N", nullptr, [&](const Notification& n) { seen.push_back("any " + n.name); });
  center.addObserver("N", &senderA, [&](const Notification&) { seen.push_back("a"); });
  center.addObserver("Other", nullptr, [&](const Notification&) { seen.push_back("other"); });
  center.post("N", &senderA);
  center.post("N", &senderB);
  center.post("N");
  EXPECT_EQ(seen, (std::vector<std::string>{"any N", "a", "any N", "any N"}));
}

TEST(NotificationCenter, RemovalByTokenHoldsEvenDuringAPost) {
  NotificationCenter center;
  std::vector<int> seen;
  // The second token is declared before the first observer's lambda, which captures it by
  // reference and so sees the value assigned later.
  NotificationCenter::Token second = 0;
  const auto first = center.addObserver("N", nullptr, [&](const Notification&) {
    seen.push_back(1);
    center.removeObserver(second);  // the later observer is not called, not even by this post
  });
  second = center.addObserver("N", nullptr, [&](const Notification&) { seen.push_back(2); });
  center.post("N");
  EXPECT_EQ(seen, std::vector<int>{1});
  center.removeObserver(first);
  center.removeObserver(first);  // twice, and an unknown token: ignored
  center.removeObserver(12345);
  center.post("N");
  EXPECT_EQ(seen, std::vector<int>{1});
  // Both observers have been removed, so the name has no observers left.
  EXPECT_EQ(center.observerCount("N"), 0u);
}

TEST(Application, LifeCyclePostsInOrderAndOnlyOnChange) {
  zrplatform::Application& app = zrplatform::sharedApplication();
  // The application is shared by the whole process, so it is reset before and after the test.
  // After a reset it is active, as the ignored becomeActive shows.
  app.reset();
  std::vector<std::string> seen;
  std::vector<NotificationCenter::Token> tokens;
  for (const char* name : {zrplatform::ZRApplicationWillResignActiveNotification,
                           zrplatform::ZRApplicationDidBecomeActiveNotification,
                           zrplatform::ZRApplicationDidEnterBackgroundNotification,
                           zrplatform::ZRApplicationWillEnterForegroundNotification})
    tokens.push_back(zrplatform::defaultCenter().addObserver(name, nullptr,
                                                             [&](const Notification& n) { seen.push_back(n.name); }));
  app.becomeActive();     // already active: nothing
  // Going to the background posts the resign first and then the background entry. Coming to the
  // foreground posts the foreground entry and then the activation.
  app.enterBackground();  // resigns first
  EXPECT_FALSE(app.isActive());
  app.resignActive();     // already inactive: nothing
  app.enterForeground();  // then becomes active
  EXPECT_TRUE(app.isActive());
  // The names observers receive equal the text of their constants.
  EXPECT_EQ(seen, (std::vector<std::string>{"ZRApplicationWillResignActiveNotification",
                                            "ZRApplicationDidEnterBackgroundNotification",
                                            "ZRApplicationWillEnterForegroundNotification",
                                            "ZRApplicationDidBecomeActiveNotification"}));
  std::vector<bool> idle;
  // The handler is called only when the setting changes, so true, true, false gives true then
  // false.
  app.setIdleTimerHandler([&](bool disabled) { idle.push_back(disabled); });
  app.setIdleTimerDisabled(true);
  app.setIdleTimerDisabled(true);
  app.setIdleTimerDisabled(false);
  EXPECT_EQ(idle, (std::vector<bool>{true, false}));
  for (auto token : tokens) zrplatform::defaultCenter().removeObserver(token);
  app.reset();
}

}  // namespace

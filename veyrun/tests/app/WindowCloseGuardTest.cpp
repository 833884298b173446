#include "app/WindowCloseGuard.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(WindowCloseGuardTest, closeRequestLeavesTheWindowOpenAndIsReported) {
  QQuickWindow window;
  WindowCloseGuard guard;
  QSignalSpy requests(&guard, &WindowCloseGuard::closeRequested);
  guard.attach(&window);
  guard.showWhenReady();
  ASSERT_TRUE(window.isVisible());

  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(requests.size(), 1);
}

TEST(WindowCloseGuardTest, asksTheExitQuestionWithTheAppName) {
  WindowCloseGuard guard;
  EXPECT_EQ(guard.exitQuestion(), "Exit VEYRUN?");
}

}  // namespace
}  // namespace veyrun

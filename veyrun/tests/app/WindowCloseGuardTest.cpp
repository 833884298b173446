#include "app/WindowCloseGuard.h"

#include <memory>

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

// A shown window sends its guard events while it is torn down, when it is a QQuickWindow no
// longer; the sanitizer build sees any use of it as one.
TEST(WindowCloseGuardTest, aWindowDestroyedWhileGuardedIsLetGo) {
  auto window = std::make_unique<QQuickWindow>();
  WindowCloseGuard guard;
  guard.attach(window.get());
  guard.showWhenReady();
  ASSERT_TRUE(window->isVisible());

  window.reset();
  guard.showWhenReady();  // no window to show any more
}

TEST(WindowCloseGuardTest, asksTheExitQuestionWithTheAppName) {
  WindowCloseGuard guard;
  EXPECT_EQ(guard.exitQuestion(), "Exit VEYRUN?");
}

}  // namespace
}  // namespace veyrun

/*
 * Header back and close buttons act on a real Navigator here, and the depth of its route stack
 * shows what each press did. The fixture registers three pages and pushes them all, and a manual
 * timer source lets a test move the guard's time by hand.
 */
#include "widgets/PageHeaderController.h"

#include <gtest/gtest.h>

#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Three pages deep, so a wrong extra pop shows as a shorter stack.
class PageHeaderControllerTest : public ::testing::Test {
 protected:
  PageHeaderControllerTest() {
    // Registrations are static and outlive a test, so they are cleared before the fixture adds its
    // own and again in the destructor.
    Routes::clearRegistrations();
    Routes::registerPage("/", {QUrl("qrc:/test/Home.qml"), {}});
    Routes::registerPage("/login", {QUrl("qrc:/test/Login.qml"), {}});
    Routes::registerPage("/about", {QUrl("qrc:/test/About.qml"), {}});
    navigator.pushNamed("/");
    navigator.pushNamed("/login");
    navigator.pushNamed("/about");
  }
  ~PageHeaderControllerTest() override { Routes::clearRegistrations(); }

  test::TempFolders folders;
  test::ManualTimerSource timers;
  // The guard is built from timers, so timers has to be declared before it.
  BackGuard guard{timers};
  Navigator navigator;
};

TEST_F(PageHeaderControllerTest, secondBackWithinASecondIsIgnoredAcrossHeaders) {
  // Both headers share one guard, so a press on the first also blocks the second: the stack goes
  // from 3 to 2 and stays there. After one second the next press takes it to 1.
  PageHeaderController first(guard, navigator);
  PageHeaderController second(guard, navigator);
  first.back();
  second.back();
  EXPECT_EQ(navigator.routes().size(), 2U);
  timers.advance(1s);
  second.back();
  EXPECT_EQ(navigator.routes().size(), 1U);
}

TEST_F(PageHeaderControllerTest, callbackAnsweringFalseKeepsThePage) {
  PageHeaderController header(guard, navigator);
  int asked = 0;
  header.setOnBackPress([&asked]() -> QCoro::Task<tl::expected<bool, QString>> {
    ++asked;
    co_return false;
  });
  header.back();
  EXPECT_EQ(asked, 1);
  // The callback was asked once and its false answer stopped the pop, so all three pages remain.
  EXPECT_EQ(navigator.routes().size(), 3U);
}

TEST_F(PageHeaderControllerTest, closeIgnoresTheGuard) {
  PageHeaderController header(guard, navigator);
  header.back();
  // No time has passed since back(), so the guard would still refuse a second back. close() pops
  // anyway, taking the stack from 2 to 1.
  header.close();
  EXPECT_EQ(navigator.routes().size(), 1U);
}

TEST_F(PageHeaderControllerTest, backTipIsTheBackMessage) {
  EXPECT_EQ(PageHeaderController::backTip(), QStringLiteral("Back"));
}

}  // namespace
}  // namespace veyrun

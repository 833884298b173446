/*
 * Checks which lifecycle events a page hears as pages are pushed and popped and as the window is
 * hidden, restored or loses focus. In the fixture tests a route goes onto a real Navigator and the
 * test then subscribes for whatever page is on top, so each recorded vector belongs to one page.
 * Time stands still until the manual timer source is advanced, and advancing it by zero
 * milliseconds releases the visible and invisible events that wait for a push to end. The last
 * test destroys the navigator while a subscription is still held.
 */
#include "route/PageLifecycle.h"

#include <vector>

#include <QWindow>

#include <gtest/gtest.h>

#include "route/Routes.h"
#include "support/ManualTimerSource.h"

namespace veyrun {
namespace {

using Event = PageLifecycleEvent;
using std::chrono::milliseconds;

// Two pages on the real navigator; each page subscribes while it is built, as a page's
// controller does.
class PageLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registrations are static and outlive a test, so they are cleared here and again in TearDown.
    // The zero advance finishes the home push before a test starts recording.
    Routes::clearRegistrations();
    Routes::registerPage("/", {QUrl("qrc:/home.qml"), {}});
    Routes::registerPage("/projectList", {QUrl("qrc:/list.qml"), {}});
    navigator.pushNamed("/");
    timers.advance(milliseconds(0));
  }
  void TearDown() override { Routes::clearRegistrations(); }

  // The callback keeps a reference to heard, so the vector has to be declared before the
  // subscription and outlive it.
  PageLifecycle::Subscription open(std::vector<Event>& heard) {
    return lifecycle.subscribeTop([&heard](Event event) { heard.push_back(event); });
  }

  Navigator navigator;
  test::ManualTimerSource timers;
  // Built from the two members above, so it must stay declared after them.
  PageLifecycle lifecycle{navigator, timers};
};

TEST_F(PageLifecycleTest, pushesPopsAndTheWindowReachOnlyThePageTheyConcern) {
  std::vector<Event> list;
  ASSERT_TRUE(navigator.pushNamed("/projectList"));
  auto listSubscription = open(list);
  EXPECT_EQ(list, (std::vector<Event>{Event::push})) << "visible waits for the push to end";
  timers.advance(milliseconds(0));
  EXPECT_EQ(list, (std::vector<Event>{Event::push, Event::visible}));

  // A page without a name over it, then popped: the list is hidden, then visible again.
  std::vector<Event> detail;
  navigator.pushPage({QUrl("qrc:/detail.qml"), {{"projectId", "p-1"}}});
  ASSERT_EQ(navigator.routes().size(), 3u);
  EXPECT_FALSE(navigator.routes().back().isNamed());
  EXPECT_EQ(navigator.routes().back().page.properties.value("projectId"), "p-1");
  auto detailSubscription = open(detail);
  timers.advance(milliseconds(0));
  EXPECT_EQ(list.back(), Event::invisible);
  lifecycle.setWindowActive(false);
  lifecycle.setWindowActive(true);
  EXPECT_EQ(detail,
            (std::vector<Event>{Event::push, Event::visible, Event::inactive, Event::active}));
  // No timer is advanced after the pop: both the pop event and the visible event of the uncovered
  // page arrive within the call, unlike the events after a push.
  ASSERT_TRUE(navigator.pop());
  EXPECT_EQ(detail.back(), Event::pop);
  EXPECT_EQ(list,
            (std::vector<Event>{Event::push, Event::visible, Event::invisible, Event::visible}));

  // Minimised and restored: the top page hides and shows.
  lifecycle.setWindowVisible(false);
  lifecycle.setWindowVisible(false);
  lifecycle.setWindowVisible(true);
  EXPECT_EQ(std::vector<Event>(list.end() - 2, list.end()),
            (std::vector<Event>{Event::invisible, Event::visible}));
  const std::size_t before = detail.size();
  lifecycle.setWindowActive(false);
  EXPECT_EQ(detail.size(), before) << "a popped page hears nothing more";

  // A subscription that ended hears nothing.
  listSubscription.reset();
  const std::size_t heard = list.size();
  lifecycle.setWindowVisible(false);
  EXPECT_EQ(list.size(), heard);
}

TEST_F(PageLifecycleTest, theWindowsOwnStateChangesReachTheTopPage) {
  std::vector<Event> list;
  ASSERT_TRUE(navigator.pushNamed("/projectList"));
  auto subscription = open(list);
  timers.advance(milliseconds(0));
  QWindow window;
  lifecycle.watch(window);
  window.show();
  window.setWindowState(Qt::WindowMinimized);
  window.setWindowState(Qt::WindowNoState);
  // Showing the window may add events of its own, so only a minimum of four is required and just
  // the last two are compared.
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(std::vector<Event>(list.end() - 2, list.end()),
            (std::vector<Event>{Event::invisible, Event::visible}));
}

}  // namespace
}  // namespace veyrun

namespace veyrun {
namespace {

// The navigator is passed as owner, so resetting it deletes the notices and clears installed().
// The subscription is ended only afterwards, and the timer then runs: the visible event that would
// have followed push must not arrive.
TEST(PageLifecycleOwnershipTest, aNavigatorThatOwnsTheNoticesTakesThemAlong) {
  test::ManualTimerSource timers;
  auto navigator = std::make_unique<Navigator>();
  auto* lifecycle = new PageLifecycle(*navigator, timers, navigator.get());
  PageLifecycle::install(lifecycle);
  std::vector<PageLifecycleEvent> heard;
  auto subscription =
      lifecycle->subscribeTop([&heard](PageLifecycleEvent e) { heard.push_back(e); });
  navigator.reset();
  EXPECT_EQ(PageLifecycle::installed(), nullptr);
  subscription.reset();
  timers.advance(std::chrono::milliseconds(0));
  EXPECT_EQ(heard, std::vector<PageLifecycleEvent>{PageLifecycleEvent::push});
}

}  // namespace
}  // namespace veyrun

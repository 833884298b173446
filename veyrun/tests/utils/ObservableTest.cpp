/*
 * Contrasts two notification types: Broadcast delivers on a later turn of the event loop, to those
 * listening when the value was added, while Observable calls its listeners within set, and only on
 * a change.
 */
#include "utils/Observable.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/TestTimeout.h"

namespace veyrun {
namespace {

TEST(BroadcastTest, deliversLaterAndOnlyToListenersPresentWhenAdded) {
  Broadcast<int> stream;
  std::vector<int> early;
  std::vector<int> late;
  auto first = stream.listen([&](int v) { early.push_back(v); });
  stream.add(1);
  EXPECT_TRUE(early.empty()) << "delivered inside the caller of add";
  auto second = stream.listen([&](int v) { late.push_back(v); });
  stream.add(2);
  ASSERT_TRUE(test::waitUntil([&] { return early.size() == 2; }));
  EXPECT_EQ(early, (std::vector<int>{1, 2}));
  EXPECT_EQ(late, (std::vector<int>{2}));
}

TEST(BroadcastTest, cancelledListenerReceivesNothingFurther) {
  Broadcast<int> stream;
  int calls = 0;
  auto sub = stream.listen([&](int) { ++calls; });
  stream.add(1);
  // The value is already queued here, so cancelling must also stop deliveries still on their way.
  sub.cancel();
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 0);
}

TEST(ObservableTest, notifiesOnlyOnChange) {
  Observable<int> value(3);
  std::vector<int> seen;
  auto sub = value.listen([&](int v) { seen.push_back(v); });
  value.set(3);
  value.set(4);
  value.set(4);
  // No loop turn comes before this check, so the listener must have run inside set.
  EXPECT_EQ(seen, (std::vector<int>{4}));
  EXPECT_EQ(value.value(), 4);
}

}  // namespace
}  // namespace veyrun

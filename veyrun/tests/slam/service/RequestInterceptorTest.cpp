/*
 * Checks how a path and an optional time-out of the request's own select its connect and
 * inactivity limits. The rule is called directly with default settings, so nothing is sent.
 */
#include "slam/service/RequestInterceptor.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

using std::chrono::milliseconds;

TEST(RequestInterceptorTest, defaultTimeoutsFollowThePath) {
  const SlamHttpSettings defaults;
  struct Row {
    const char* path;
    milliseconds connect;
    milliseconds inactivity;
  };
  // The last row shows that a query does not disturb the choice: `sync_time` with parameters still
  // gets 10000 and 30000 ms.
  for (const Row& row : {Row{"/", milliseconds(5000), milliseconds(30000)},
                         Row{"/slam/get_work_status", milliseconds(10000), milliseconds(30000)},
                         Row{"/sorvik/format_storage", milliseconds(60000), milliseconds(60000)},
                         // "format_storage" is tested second: it wins over the trailing "/"
                         Row{"/sorvik/format_storage/", milliseconds(60000), milliseconds(60000)},
                         Row{"/slam/sync_time?timestamp=1&timezone=UTC", milliseconds(10000),
                             milliseconds(30000)}}) {
    EXPECT_EQ(RequestInterceptor::timeoutsFor(row.path, defaults, std::nullopt),
              (RequestTimeouts{row.connect, row.inactivity}))
        << row.path;
  }
}

TEST(RequestInterceptorTest, aGivenTimeoutAppliesToItsRequestOnly) {
  const SlamHttpSettings defaults;
  // One given value replaces both limits, here 250 ms in place of 10000 and 30000.
  EXPECT_EQ(RequestInterceptor::timeoutsFor("/slam/x", defaults, milliseconds(250)),
            (RequestTimeouts{milliseconds(250), milliseconds(250)}));
  // The same path without a value gets the defaults back, so the call before left nothing behind.
  EXPECT_EQ(RequestInterceptor::timeoutsFor("/slam/x", defaults, std::nullopt),
            (RequestTimeouts{milliseconds(10000), milliseconds(30000)}));
  // Formatting is never cut off sooner than its own time-out.
  EXPECT_EQ(RequestInterceptor::timeoutsFor("/sorvik/format_storage", defaults, milliseconds(250)),
            (RequestTimeouts{milliseconds(60000), milliseconds(60000)}));
}

}  // namespace
}  // namespace veyrun

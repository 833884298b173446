#include "kavo/common/log/OvLogger.h"

#include <gtest/gtest.h>

namespace kavo {
namespace {

TEST(OvLoggerTest, keepsTheChosenSupportFolder) {
  OvLogger::setAppSupportDir("/tmp/x");
  EXPECT_EQ(OvLogger::appSupportDir(), "/tmp/x");
}

}  // namespace
}  // namespace kavo

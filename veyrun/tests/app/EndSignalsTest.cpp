#include "app/EndSignals.h"

#include <csignal>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// Signals that arrive before the loop wakes are one request to end; a later one is a new one.
TEST(EndSignalsTest, signalsThatCameTogetherAreHeardOnceAndALaterOneAgain) {
  EndSignals ends;
  QSignalSpy heard(&ends, &EndSignals::received);

  // In this single thread the handler has run when raise returns.
  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_EQ(std::raise(SIGINT), 0);
  ASSERT_TRUE(test::waitUntil([&] { return heard.size() >= 1; }));
  // Anything still in the pipe would wake the loop again at once.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(heard.size(), 1);
  EXPECT_EQ(heard.at(0).at(0).toInt(), SIGTERM);

  ASSERT_EQ(std::raise(SIGINT), 0);
  ASSERT_TRUE(test::waitUntil([&] { return heard.size() >= 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(heard.size(), 2);
  EXPECT_EQ(heard.at(1).at(0).toInt(), SIGINT);
}

}  // namespace
}  // namespace veyrun

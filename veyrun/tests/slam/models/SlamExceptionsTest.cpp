/*
 * Checks the texts of two exception types and one connection state enum. The sync exception and
 * the state print the enum type and value joined by a dot, while the failure exception carries its
 * message unchanged.
 */
#include <gtest/gtest.h>

#include "slam/models/SlamConnectErrorState.h"
#include "slam/models/SlamFailureException.h"
#include "slam/models/SlamSyncException.h"

namespace veyrun {
namespace {

TEST(SlamSyncExceptionTest, textNamesTheSyncErrorType) {
  const SlamSyncException error(SyncErrorType::time_not_fetched);
  EXPECT_EQ(error.type(), SyncErrorType::time_not_fetched);
  EXPECT_EQ(error.toString(), "SlamSyncException: SyncErrorType.time_not_fetched");
  // what() returns a C string, so EXPECT_STREQ compares characters where EXPECT_EQ would compare
  // addresses.
  EXPECT_STREQ(error.what(), "SlamSyncException: SyncErrorType.time_not_fetched");
  EXPECT_EQ(SlamSyncException(SyncErrorType::time_before_2020).toString(),
            "SlamSyncException: SyncErrorType.time_before_2020");
}

TEST(SlamFailureExceptionTest, carriesItsMessageAcrossAThrow) {
  try {
    // Thrown and caught by const reference to show that the message survives the throw.
    throw SlamFailureException(QStringLiteral("Request Failed"));
  } catch (const SlamFailureException& failure) {
    EXPECT_EQ(failure.message(), "Request Failed");
    EXPECT_STREQ(failure.what(), "Request Failed");
  }
}

TEST(SlamConnectErrorStateTest, textsNameTheState) {
  EXPECT_EQ(slamConnectErrorStateText(SlamConnectErrorState::connected),
            "SlamConnectErrorState.connected");
  EXPECT_EQ(slamConnectErrorStateText(SlamConnectErrorState::disconnected),
            "SlamConnectErrorState.disconnected");
  EXPECT_EQ(slamConnectErrorStateText(SlamConnectErrorState::errorSlamSdk),
            "SlamConnectErrorState.errorSlamSdk");
}

}  // namespace
}  // namespace veyrun

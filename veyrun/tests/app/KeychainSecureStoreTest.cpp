/*
 * Takes one secret through its life in the real keychain: absent, written, read back and removed.
 */
#include "app/KeychainSecureStore.h"

#include <QUuid>

#include <gtest/gtest.h>

#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// Runs inside a private D-Bus session with an unlocked gnome-keyring.
TEST(KeychainSecureStoreTest, writesReadsAndRemovesASecret) {
  // A random name keeps runs apart, so the first read finds nothing.
  KeychainSecureStore store(QStringLiteral("veyrun-test-") + QUuid::createUuid().toString());
  const auto missing = test::await(store.read("airPortToken"));
  ASSERT_TRUE(missing) << missing.error().detail.toStdString();
  // The outer result tells whether the read worked, the inner optional whether a secret exists; a
  // missing one is therefore no error.
  EXPECT_FALSE(*missing);

  const auto written = test::await(store.write("airPortToken", QStringLiteral("tok-42")));
  ASSERT_TRUE(written) << written.error().detail.toStdString();
  const auto read = test::await(store.read("airPortToken"));
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, "tok-42");

  ASSERT_TRUE(test::await(store.remove("airPortToken")));
  EXPECT_FALSE(*test::await(store.read("airPortToken")));
  EXPECT_TRUE(test::await(store.remove("airPortToken"))) << "removing twice is no failure";
}

}  // namespace
}  // namespace veyrun

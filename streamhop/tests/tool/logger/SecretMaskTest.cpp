/*
 * Checks the two kinds of secret in a mask: added ones stay hidden, while a link code is hidden
 * only until setLinkCode replaces it.
 */
#include "tool/logger/SecretMask.h"

#include <gtest/gtest.h>

namespace streamhop {
namespace {

TEST(SecretMaskTest, HidesTheCodeInUseAndTheDeploymentsSecretsOnly) {
  SecretMask mask;
  mask.add("plixworbe");
  mask.setLinkCode("Wq4first");
  EXPECT_EQ(mask.apply("Wq4first plixworbe"), "*** ***");
  mask.setLinkCode("Vn5second");
  EXPECT_EQ(mask.apply("Wq4first Vn5second plixworbe"), "Wq4first *** ***");
  mask.setLinkCode("");
  EXPECT_EQ(mask.apply("Vn5second plixworbe"), "Vn5second ***");
}

TEST(SecretMaskTest, ASecretInsideAnotherIsHiddenWhole) {
  SecretMask mask;
  mask.add("abcd");
  mask.setLinkCode("xxabcdxx");
  // Hiding abcd first would leave xx***xx, so the longer secret must win.
  EXPECT_EQ(mask.apply("[xxabcdxx] [abcd]"), "[***] [***]");
}

}  // namespace
}  // namespace streamhop

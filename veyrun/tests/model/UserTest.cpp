/*
 * Pins down how a User is built from three JSON shapes, its own stored form, the profile answer
 * and the login answer, which differ in key names and in the fields they take. It then checks how
 * a parsed profile is laid over a signed-in user and what the printable form reveals. The tests
 * share one constant user and compare whole values, so a field that is wrongly filled or dropped
 * fails the comparison.
 */
#include "model/User.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include "utils/DataHelper.h"

namespace veyrun {
namespace {

// The email is absent on purpose: the merge test can show one being added, and the text form has
// to print it as null.
const User phoneUser{.id = "7",
                     .phone = "13800000000",
                     .token = "user-token",
                     .nickname = "Li",
                     .permission = "admin",
                     .dialCode = "+86",
                     .email = std::nullopt};

// A number as id becomes text, 42 giving "42". A missing phone becomes an empty text, while a
// missing token stays absent.
TEST(UserTest, fromJsonTakesIdAndPhoneAsText) {
  const User user = User::fromJson({{"id", 42}, {"nickname", "n"}});
  EXPECT_EQ(user.id, "42");
  EXPECT_EQ(user.phone, "");
  EXPECT_EQ(user.nickname, "n");
  EXPECT_FALSE(user.token.has_value());
  EXPECT_EQ(User::fromJson(phoneUser.toJson()), phoneUser);
}

// The id and dial_code are in the input but must not be taken over: the expected user has an empty
// id and no dial code.
TEST(UserTest, fromAirportDataReadsTheProfileMembers) {
  const User user = User::fromAirportData({{"mobile", 13900000000.0},
                                           {"auth_token", "auth"},
                                           {"name", "Wang"},
                                           {"permissions", "user"},
                                           {"email", "w@x.cn"},
                                           {"id", 5},
                                           {"dial_code", "+49"}});
  EXPECT_EQ(user, (User{.id = "",
                        .phone = "13900000000",
                        .token = "auth",
                        .nickname = "Wang",
                        .permission = "user",
                        .dialCode = std::nullopt,
                        .email = "w@x.cn"}));
  EXPECT_EQ(User::fromAirportData({}).phone, "");
}

TEST(UserTest, fromLoginDataReadsTheLoginAnswer) {
  const User user = User::fromLoginData({{"id", 1024.0},
                                         {"phone", 13900000000.0},
                                         {"token", "user-token"},
                                         {"nickname", "Wang"},
                                         {"permission", "user"},
                                         {"dial_code", "+49"},
                                         {"email", "W@X.cn"}});
  EXPECT_EQ(user, (User{.id = "1024",
                        .phone = "13900000000",
                        .token = "user-token",
                        .nickname = "Wang",
                        .permission = "user",
                        .dialCode = "+49",
                        .email = "w@x.cn"}));
  // A null token and an object in place of the phone leave both fields at their defaults.
  const User bare = User::fromLoginData({{"token", QJsonValue::Null}, {"phone", QJsonObject{}}});
  EXPECT_EQ(bare, User{});
}

TEST(UserTest, copyWithTakesWhatTheProfileSetsAndKeepsTheRest) {
  // A profile without "mobile" keeps the phone: an empty one would sign the user out.
  const User profile = User::fromAirportData({{"name", "Li Lei"}, {"email", "l@x.cn"}});
  const User merged = phoneUser.copyWith(profile);
  EXPECT_EQ(merged, (User{.id = "7",
                          .phone = "13800000000",
                          .token = "user-token",
                          .nickname = "Li Lei",
                          .permission = "admin",
                          .dialCode = "+86",
                          .email = "l@x.cn"}));
  // The mobile number may also arrive as text. The profile's own id is empty, so the merged user
  // keeps "7".
  const User renumbered = phoneUser.copyWith(
      User::fromAirportData({{"mobile", "13700000000"}, {"auth_token", "fresh"}}));
  EXPECT_EQ(renumbered.phone, "13700000000");
  EXPECT_EQ(renumbered.token, "fresh");
  EXPECT_EQ(renumbered.id, "7");
}

TEST(UserTest, theTextFormLeavesOutTokenAndPermission) {
  const QString text = phoneUser.toString();
  EXPECT_EQ(text, "User{id: 7, phone: 13800000000, nickname: Li, dialCode: +86, email: null}");
  EXPECT_FALSE(text.contains("user-token"));
  EXPECT_FALSE(text.contains("admin"));
}

// The well-known MD5 test value for "abc", which also fixes the output as lower-case hex.
TEST(UserTest, theDigestOfAbc) {
  EXPECT_EQ(DataHelper::string2MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace veyrun

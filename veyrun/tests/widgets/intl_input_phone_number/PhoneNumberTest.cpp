// The phone-number value and the service facade, with libphonenumber itself and with a
// service the test plays for failures and answers without content.

#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

#include "FakePhoneNumberService.h"
#include "support/TestTimeout.h"
#include "widgets/intl_input_phone_number/src/utils/PhoneNumber.h"

namespace veyrun {
namespace {

using test::await;
using test::FakePhoneNumberService;

PhoneNumberUtil realPhoneUtil() {
  return PhoneNumberUtil::withLibPhoneNumber();
}

std::pair<PhoneNumberUtil, std::shared_ptr<FakePhoneNumberService>> fakePhoneUtil() {
  auto fake = std::make_shared<FakePhoneNumberService>();
  return {PhoneNumberUtil(fake), fake};
}

// Fits both the normalize and the format slot of the fake, as the two give the same answer type.
auto rejectedText = [](const FakePhoneNumberService::Request&) {
  return FakePhoneNumberService::TextAnswer{failure(PhoneServiceErrorCode::Rejected)};
};

// The lookup matches the whole calling code and accepts one leading plus or none. Several regions
// can share a code, and the earliest row wins: "+1" gives CA and "+44" gives GG. "+1684" is a code
// of its own and gives AS, not the row for "+1".
TEST(PhoneNumberValue, IsoCodeByDialCodeTakesTheFirstRowInTableOrder) {
  // The last five rows find nothing: an empty code, an unknown one, a lone plus, a doubled plus,
  // and a leading space, which is not trimmed away.
  const std::vector<std::pair<QString, std::optional<QString>>> cases{
      {"86", "CN"},   {"+86", "CN"}, {"+1", "CA"},   {"+44", "GG"},  {"+7", "KZ"},
      {"+358", "AX"}, {"+47", "BV"}, {"+262", "TF"}, {"+672", "AQ"}, {"+1684", "AS"},
      {"", {}},       {"+999", {}},  {"+", {}},      {"++86", {}},   {" 86", {}},
  };
  for (const auto& [prefix, code] : cases)
    EXPECT_EQ(PhoneNumber::getISO2CodeByPrefix(prefix), code) << prefix.toStdString();
}

// The tag tells instances apart and takes no part in comparison or hashing, so equal values must
// hash alike although their tags differ. A copy keeps the tag of its source instead of drawing a
// new one.
TEST(PhoneNumberValue, EqualityIgnoresTheTag) {
  const PhoneNumber a("+8613800138000", "+86", "CN");
  const PhoneNumber b("+8613800138000", "+86", "CN");
  const PhoneNumber copy = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_NE(a.instanceTag(), b.instanceTag());
  EXPECT_EQ(copy.instanceTag(), a.instanceTag());
  EXPECT_NE(a, PhoneNumber("+8613800138000", "+86", "TW"));
  // The calling code is compared as plain text, so "+86" and "86" make different values even
  // though the lookup above treats them alike.
  EXPECT_NE(a, PhoneNumber("+8613800138000", "86", "CN"));
  EXPECT_NE(a, PhoneNumber("+8613800138001", "+86", "CN"));
  // A missing number and an empty one are different values.
  EXPECT_NE(PhoneNumber({}, {}, "CN"), PhoneNumber("", {}, "CN"));
}

TEST(PhoneNumberValue, TagsStayInRangeAndDoNotRepeatWithinOneCycle) {
  QSet<int> tags;
  // Both ends belong to the range, hence the plus one: a range from 1000 to 99998 holds 98999
  // tags. Earlier tests may already have drawn some, so the loop can start anywhere in the range,
  // and a full cycle of draws must still be distinct.
  constexpr int cycle = PhoneNumber::lastTag - PhoneNumber::firstTag + 1;
  for (int i = 0; i < cycle; ++i) {
    const int tag = PhoneNumber().instanceTag();
    ASSERT_GE(tag, 1000);
    ASSERT_LE(tag, 99998);
    tags.insert(tag);
  }
  EXPECT_EQ(tags.size(), cycle);
}

// Unset fields are written as null and not left out, so a reader finds the same three keys in each
// record. QJsonObject keeps its keys sorted, which is why the expected list is alphabetical and
// not in the order of the record's fields.
TEST(RegionInfoRecord, EmptyRecordGivesThreeNullKeys) {
  const QJsonObject json = RegionInfo{}.toJson();
  EXPECT_EQ(json.keys(), (QStringList{"formattedPhoneNumber", "isoCode", "regionCode"}));
  for (const QJsonValue& value : json) EXPECT_TRUE(value.isNull());
  const QJsonObject full = RegionInfo{"86", "CN", "+86 138 0013 8000"}.toJson();
  EXPECT_EQ(full.value("regionCode").toString(), "86");
  EXPECT_EQ(full.value("isoCode").toString(), "CN");
  EXPECT_EQ(full.value("formattedPhoneNumber").toString(), "+86 138 0013 8000");
}

// A number is judged against the region passed in, not just by its own calling code:
// +8613800138000 is valid for CN and not for US. National numbers without a plus are read as
// numbers of that region.
TEST(PhoneNumberService, ValidityForTheGivenRegion) {
  const PhoneNumberUtil util = realPhoneUtil();
  const std::vector<std::tuple<QString, QString, bool>> cases{
      {"+8613800138000", "CN", true}, {"13800138000", "CN", true}, {"+8613800138000", "US", false},
      {"2015550123", "US", true},     {"138", "CN", false},        {"abc", "CN", false},
      {"+6723123456", "AQ", false},   {"2015550123", "UM", false}, {"+5997123456", "AN", false},
      {"+0123", "HM", false},
  };
  // An answer without content does not compare equal to false, so the false rows also prove that
  // an answer came.
  for (const auto& [number, region, valid] : cases)
    EXPECT_EQ(await(util.isValidNumber(number, region)), valid)
        << number.toStdString() << " " << region.toStdString();
}

// The region only fills in a calling code the number lacks. "138 0013 8000" with CN gains +86,
// while "+1 201-555-0123" keeps its own +1 despite CN.
TEST(PhoneNumberService, NormalisesToE164) {
  const PhoneNumberUtil util = realPhoneUtil();
  EXPECT_EQ(await(util.normalizePhoneNumber("138 0013 8000", "CN")).value(), "+8613800138000");
  EXPECT_EQ(await(util.normalizePhoneNumber("+1 201-555-0123", "CN")).value(), "+12015550123");
  // Unreadable text is a successful answer with no number in it, not an error.
  EXPECT_EQ(await(util.normalizePhoneNumber("x", "CN")).value(), std::nullopt);
}

// Unfinished numbers are grouped as far as they go, so "+8613800" becomes "+86 138 00". A known
// region without grouping for the digits gives them back unchanged, as VA does here. The region
// decides before the number is looked at: +12015550123 is formatted for US and gives nothing for
// UM.
TEST(PhoneNumberService, FormatsAsTyped) {
  const PhoneNumberUtil util = realPhoneUtil();
  const std::vector<std::tuple<QString, QString, std::optional<QString>>> cases{
      {"+8613800", "CN", "+86 138 00"},
      {"+8613800138000", "CN", "+86 138 0013 8000"},
      {"+861", "CN", "+86 1"},
      {"+16847331234", "AS", "+1 684-733-1234"},
      {"+12015550123", "US", "+1 201-555-0123"},
      {"+379123456", "VA", "+379123456"},
      // Regions the library does not know are never formatted.
      {"+6723123456", "AQ", std::nullopt},
      {"+12015550123", "UM", std::nullopt},
      {"+5997123456", "AN", std::nullopt},
      {"+0123", "HM", std::nullopt},
      {"", "CN", std::nullopt},
  };
  for (const auto& [number, region, expected] : cases)
    EXPECT_EQ(await(util.formatAsYouType(number, region)).value(), expected)
        << number.toStdString() << " " << region.toStdString();
}

// The calling code in the record has no plus, unlike the "+86" form used elsewhere in these tests.
TEST(PhoneNumberService, DescribesTheRegion) {
  const PhoneNumberUtil util = realPhoneUtil();
  EXPECT_EQ(await(util.getRegionInfo("13800138000", "CN")).value(),
            (RegionInfo{"86", "CN", "+86 138 0013 8000"}));
  // The region is read from the number itself: US is passed in, but 684 belongs to AS.
  EXPECT_EQ(await(util.getRegionInfo("+16847331234", "US")).value(),
            (RegionInfo{"1", "AS", "+1 684-733-1234"}));
  EXPECT_EQ(await(util.getRegionInfo("not a number", "CN")).value(), RegionInfo{});
}

// Callers may attach their continuation after the call returns, because the answer never arrives
// inside it. The four kinds of request share one order, so a later one cannot overtake an earlier
// one.
TEST(PhoneNumberService, AnswersOnALaterTurnInRequestOrder) {
  const PhoneNumberUtil util = realPhoneUtil();
  QStringList order;
  util.isValidNumber("+8613800138000", "CN").then([&](std::optional<bool>) { order << "valid"; });
  util.formatAsYouType("+8613800", "CN").then([&](auto) { order << "format"; });
  util.getRegionInfo("+8613800", "CN").then([&](auto) { order << "region"; });
  util.normalizePhoneNumber("+8613800", "CN").then([&](auto) { order << "normalize"; });
  // No continuation may have run yet, although all four requests have been made.
  EXPECT_TRUE(order.isEmpty());
  ASSERT_TRUE(test::waitUntil([&] { return order.size() == 4; }));
  EXPECT_EQ(order, (QStringList{"valid", "format", "region", "normalize"}));
}

// Fewer than two characters are answered with false by the facade alone. The fake would say true,
// so a false here cannot have come from it, and its request list confirms that it was not asked.
// "13" is the shortest input that gets through.
TEST(PhoneNumberService, ShortNumbersAreNotValidWithoutARequest) {
  auto [util, fake] = fakePhoneUtil();
  fake->validAnswer = [](const auto&) { return FakePhoneNumberService::ValidAnswer{true}; };
  EXPECT_EQ(await(util.isValidNumber("1", "CN")), false);
  EXPECT_EQ(await(util.isValidNumber("", "CN")), false);
  EXPECT_TRUE(fake->requests.isEmpty());
  EXPECT_EQ(await(util.isValidNumber("13", "CN")), true);
  EXPECT_EQ(fake->requests.size(), 1);
}

// Validity has no error channel: a missing service and a rejected request both read as false, and
// only an answer without content gives nullopt. The other requests do report an error code, and
// for them an answer without content is a success holding nullopt or an empty record.
TEST(PhoneNumberService, FailuresAndAnswersWithoutContent) {
  const PhoneNumberUtil missing(nullptr);
  EXPECT_EQ(await(missing.isValidNumber("+8613800138000", "CN")), false);
  EXPECT_EQ(await(missing.normalizePhoneNumber("+8613800138000", "CN")).error().code,
            PhoneServiceErrorCode::Unavailable);
  EXPECT_FALSE(await(missing.formatAsYouType("+8613800", "CN")).has_value());
  EXPECT_FALSE(await(missing.getRegionInfo("+8613800", "CN")).has_value());

  auto [util, fake] = fakePhoneUtil();
  // Answers without content by default.
  EXPECT_EQ(await(util.isValidNumber("+8613800138000", "CN")), std::nullopt);
  EXPECT_EQ(await(util.normalizePhoneNumber("+86", "CN")).value(), std::nullopt);
  EXPECT_EQ(await(util.formatAsYouType("+86", "CN")).value(), std::nullopt);
  EXPECT_EQ(await(util.getRegionInfo("+86", "CN")).value(), RegionInfo{});

  // The answers are swapped on the fake after the facade was made, which works because both hold
  // the same object.
  fake->validAnswer = [](const auto&) {
    return FakePhoneNumberService::ValidAnswer{failure(PhoneServiceErrorCode::Rejected)};
  };
  fake->normalizeAnswer = rejectedText;
  fake->regionAnswer = [](const auto&) {
    return FakePhoneNumberService::RegionAnswer{failure(PhoneServiceErrorCode::Rejected)};
  };
  EXPECT_EQ(await(util.isValidNumber("+8613800138000", "CN")), false);
  EXPECT_EQ(await(util.normalizePhoneNumber("+86", "CN")).error().code,
            PhoneServiceErrorCode::Rejected);
  EXPECT_EQ(await(util.getRegionInfo("+86", "CN")).error().code, PhoneServiceErrorCode::Rejected);
}

// The continuation must not depend on the facade, since callers may use a short-lived one just to
// start a request.
TEST(PhoneNumberService, ARequestOutlivesTheFacadeThatStartedIt) {
  auto fake = std::make_shared<FakePhoneNumberService>();
  // Holds the answer back until release, so the facade is gone before its request completes.
  fake->held = true;
  fake->formatAnswer = [](const auto&) { return FakePhoneNumberService::TextAnswer{"+86 1"}; };
  std::optional<QString> answer;
  {
    const PhoneNumberUtil util(fake);
    util.formatAsYouType("+861", "CN").then([&](auto result) { answer = result.value(); });
  }
  // Index 0 is the one request held. The result is checked straight after, with no wait in
  // between.
  fake->release(0);
  EXPECT_EQ(answer, "+86 1");
}

// The value is built from the service's answers and not from the input: "13800138000" is stored as
// "+8613800138000", with the calling code "86" lacking a plus. Unreadable input succeeds with an
// empty value.
TEST(PhoneNumberValue, RegionInfoFromPhoneNumber) {
  const PhoneNumber value =
      await(PhoneNumber::getRegionInfoFromPhoneNumber(realPhoneUtil(), "13800138000", "CN"))
          .value();
  EXPECT_EQ(value, PhoneNumber("+8613800138000", "86", "CN"));
  // The region the number belongs to wins over the one it was given with.
  const PhoneNumber american =
      await(PhoneNumber::getRegionInfoFromPhoneNumber(realPhoneUtil(), "+16847331234", "US"))
          .value();
  EXPECT_EQ(american, PhoneNumber("+16847331234", "1", "AS"));
  const PhoneNumber unreadable =
      await(PhoneNumber::getRegionInfoFromPhoneNumber(realPhoneUtil(), "x", "CN")).value();
  EXPECT_EQ(unreadable, PhoneNumber());
}

// The national part comes from the formatted international text with its calling code removed:
// "+8613800138000" is formatted as "+86 138 0013 8000" and leaves "138 0013 8000". A number given
// without its calling code ends the same way.
TEST(PhoneNumberValue, ParsableNumberIsTheFormattedNationalPart) {
  EXPECT_EQ(await(PhoneNumber::getParsableNumber(realPhoneUtil(),
                                                 PhoneNumber("+8613800138000", "+86", "CN")))
                .value(),
            "138 0013 8000");
  EXPECT_EQ(
      await(PhoneNumber::getParsableNumber(realPhoneUtil(), PhoneNumber("2015550123", "+1", "US")))
          .value(),
      "201-555-0123");

  // With played answers the formatted text has no space after the calling code, and the code must
  // still come off: "+86138" leaves "138".
  auto [util, fake] = fakePhoneUtil();
  fake->regionAnswer = [](const auto&) {
    return FakePhoneNumberService::RegionAnswer{RegionInfo{"86", "CN", "+86 138"}};
  };
  fake->normalizeAnswer = [](const auto&) { return FakePhoneNumberService::TextAnswer{"+86138"}; };
  fake->formatAnswer = [](const auto&) { return FakePhoneNumberService::TextAnswer{"+86138"}; };
  EXPECT_EQ(await(PhoneNumber::getParsableNumber(util, PhoneNumber("+86138", "+86", "CN"))).value(),
            "138");
}

// A value without a region or without a number fails with NoContent, while a missing service is
// told apart as Unavailable.
TEST(PhoneNumberValue, ParsableNumberFailures) {
  EXPECT_EQ(await(PhoneNumber::getParsableNumber(realPhoneUtil(), PhoneNumber("+86138", "+86")))
                .error()
                .code,
            PhoneServiceErrorCode::NoContent);
  EXPECT_EQ(await(PhoneNumber::getParsableNumber(realPhoneUtil(), PhoneNumber({}, "+86", "CN")))
                .error()
                .code,
            PhoneServiceErrorCode::NoContent);
  // A number the library cannot read has no region to format in.
  EXPECT_FALSE(
      await(PhoneNumber::getParsableNumber(realPhoneUtil(), PhoneNumber("x", "+86", "CN"))));
  EXPECT_EQ(await(PhoneNumber::getParsableNumber(PhoneNumberUtil(nullptr),
                                                 PhoneNumber("+86138", "+86", "CN")))
                .error()
                .code,
            PhoneServiceErrorCode::Unavailable);

  // Region and normalized number are both answered here, so the failure can only come from the
  // format request. Left unset, it answers without content, which becomes NoContent.
  auto [util, fake] = fakePhoneUtil();
  fake->regionAnswer = [](const auto&) {
    return FakePhoneNumberService::RegionAnswer{RegionInfo{"86", "CN", "+86 138"}};
  };
  fake->normalizeAnswer = [](const auto&) { return FakePhoneNumberService::TextAnswer{"+86138"}; };
  EXPECT_EQ(
      await(PhoneNumber::getParsableNumber(util, PhoneNumber("+86138", "+86", "CN"))).error().code,
      PhoneServiceErrorCode::NoContent);
  // An error from the service is passed on with its own code and not turned into NoContent.
  fake->formatAnswer = rejectedText;
  EXPECT_EQ(
      await(PhoneNumber::getParsableNumber(util, PhoneNumber("+86138", "+86", "CN"))).error().code,
      PhoneServiceErrorCode::Rejected);
}

// The code is cut only at the very start, with its plus if there is one, and takes at most one
// space or tab with it. Of the two spaces in "+86  138" the second therefore stays. "+886 912" is
// untouched, since its 86 does not directly follow the plus, and an empty code removes nothing,
// not even the plus.
TEST(PhoneNumberValue, CallingCodeIsCutOffLiterally) {
  const std::vector<std::tuple<QString, QString, QString>> cases{
      {"+86 138 0013 8000", "86", "138 0013 8000"},
      {"+86138", "86", "138"},
      {"86 138", "86", "138"},
      {"+86\t138", "86", "138"},
      {"+86  138", "86", " 138"},
      {"+1 201-555-0123", "86", "+1 201-555-0123"},
      {"+886 912", "86", "+886 912"},
      // Nothing of the code is read as a pattern.
      {"+86 138", "8.", "+86 138"},
      {"+86 138", ".*", "+86 138"},
      {"+86 138", "", "+86 138"},
  };
  for (const auto& [formatted, code, expected] : cases)
    EXPECT_EQ(PhoneNumber::withoutCallingCode(formatted, code), expected)
        << formatted.toStdString() << " / " << code.toStdString();
}

}  // namespace
}  // namespace veyrun

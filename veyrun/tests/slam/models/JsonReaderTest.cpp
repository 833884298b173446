/*
 * Checks the reader that the records use to take typed values out of a JSON object. Reads return
 * plain values or empty optionals and do not stop at a failure; the reader remembers the first
 * one, and the caller asks for it through ok(), error() or finish(). Readers for nested objects
 * keep their own failure, which the parent takes over through adopt().
 */
#include "slam/models/JsonReader.h"

#include <gtest/gtest.h>

#include "JsonFixture.h"

namespace veyrun {
namespace {

using test::jsonObject;

struct IntegerRow {
  const char* json;
  std::optional<qint64> expected;  // none: the read fails as a wrong type
};

class JsonReaderIntegerTest : public testing::TestWithParam<IntegerRow> {};

TEST_P(JsonReaderIntegerTest, wholeNumbersWithin64BitsAreIntegers) {
  const IntegerRow& row = GetParam();
  // The value is read before ok() is asked, and it means something only if ok() is true.
  JsonReader in(jsonObject(row.json));
  const qint64 value = in.requiredInt("v");
  if (row.expected) {
    EXPECT_TRUE(in.ok()) << row.json;
    EXPECT_EQ(value, *row.expected) << row.json;
  } else {
    ASSERT_FALSE(in.ok()) << row.json;
    EXPECT_EQ(in.error()->code, RecordError::wrongType);
    EXPECT_TRUE(in.error()->detail.contains("\"v\"")) << in.error()->detail.toStdString();
  }
}

// Whole numbers count as integers however they are written, so 2.0 and 1e3 pass. 9007199254740993
// is 2^53 + 1, which no double can hold, so it must not pass through one. 9223372036854775807 is
// the largest 64-bit value and still passes, while 2^64 and 1e20 fail and are not clamped.
INSTANTIATE_TEST_SUITE_P(
    Rows, JsonReaderIntegerTest,
    testing::Values(
        IntegerRow{R"({"v": 7})", 7}, IntegerRow{R"({"v": 2.0})", 2},
        IntegerRow{R"({"v": 1e3})", 1000}, IntegerRow{R"({"v": -5})", -5},
        IntegerRow{R"({"v": 4294967296})", 4294967296LL},
        IntegerRow{R"({"v": 9007199254740993})", 9007199254740993LL},
        IntegerRow{R"({"v": 9223372036854775807})", 9223372036854775807LL},
        IntegerRow{R"({"v": 2.5})", std::nullopt}, IntegerRow{R"({"v": 1e20})", std::nullopt},
        IntegerRow{R"({"v": 18446744073709551616})", std::nullopt},
        IntegerRow{R"({"v": true})", std::nullopt}, IntegerRow{R"({"v": "7"})", std::nullopt},
        IntegerRow{R"({"v": null})", std::nullopt}, IntegerRow{R"({"v": [7]})", std::nullopt}));

TEST(JsonReaderTest, aMissingRequiredKeyIsNamed) {
  JsonReader in(jsonObject(R"({"a": 1})"));
  (void)in.text("name");
  ASSERT_FALSE(in.ok());
  EXPECT_EQ(in.error()->code, RecordError::missingKey);
  EXPECT_EQ(in.error()->detail, "\"name\": missing");
}

// A present false is returned as a value and is not taken for absent, and the integer 3 can also
// be read as the number 3.0.
TEST(JsonReaderTest, optionalReadsTreatNullAsAbsentButCheckOtherTypes) {
  JsonReader in(jsonObject(R"({"n": null, "i": 3, "t": "x", "b": false, "d": 1.5})"));
  EXPECT_EQ(in.optionalInt("n"), std::nullopt);
  EXPECT_EQ(in.optionalInt("absent"), std::nullopt);
  EXPECT_EQ(in.optionalInt("i"), 3);
  EXPECT_EQ(in.optionalText("t"), "x");
  EXPECT_EQ(in.optionalBool("b"), false);
  EXPECT_EQ(in.optionalNumber("d"), 1.5);
  EXPECT_EQ(in.optionalNumber("i"), 3.0);
  EXPECT_TRUE(in.ok());
  // The result looks the same as for an absent key; only ok() shows that the type was wrong.
  EXPECT_EQ(in.optionalText("i"), std::nullopt);
  EXPECT_FALSE(in.ok());
}

struct TypeRow {
  const char* json;
  const char* reader;  // which read is made of "v"
};

class JsonReaderTypeTest : public testing::TestWithParam<TypeRow> {};

TEST_P(JsonReaderTypeTest, aValueOfAnotherTypeFails) {
  const TypeRow& row = GetParam();
  JsonReader in(jsonObject(row.json));
  // A std::string makes the comparisons below go by content; comparing the pointers would not.
  const std::string reader = row.reader;
  if (reader == "number") (void)in.number("v");
  if (reader == "text") (void)in.text("v");
  if (reader == "boolean") (void)in.boolean("v");
  if (reader == "object") (void)in.object("v");
  ASSERT_FALSE(in.ok()) << row.json << " as " << reader;
  EXPECT_EQ(in.error()->code, RecordError::wrongType);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JsonReaderTypeTest,
    testing::Values(TypeRow{R"({"v": "1"})", "number"}, TypeRow{R"({"v": true})", "number"},
                    TypeRow{R"({"v": 1})", "text"}, TypeRow{R"({"v": null})", "text"},
                    TypeRow{R"({"v": 1})", "boolean"}, TypeRow{R"({"v": "true"})", "boolean"},
                    TypeRow{R"({"v": []})", "object"}));

// Both reads fail, but the error still speaks of "a". finish() gives that error in place of the
// value it was handed.
TEST(JsonReaderTest, theFirstFailureIsKeptAndFinishGivesNoRecord) {
  JsonReader in(jsonObject(R"({"a": "x", "b": "y"})"));
  (void)in.requiredInt("a");
  (void)in.boolean("b");
  const RecordResult<int> result = in.finish(1);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().detail, "\"a\": expected an integer");
}

TEST(JsonReaderTest, nestedFailuresNameTheWholePath) {
  JsonReader in(jsonObject(R"({"config": {"Status": {"DeviceTemp": "hot"}}})"));
  auto config = in.optionalObject("config");
  ASSERT_TRUE(config);
  JsonReader status = config->object("Status");
  (void)status.optionalInt("DeviceTemp");
  // Adoption goes from the innermost reader outwards: config must hold the failure of status
  // before the outer reader adopts config, and the path then names all three levels.
  config->adopt(status);
  in.adopt(*config);
  ASSERT_FALSE(in.ok());
  EXPECT_EQ(in.error()->detail, "\"config.Status.DeviceTemp\": expected an integer");
}

}  // namespace
}  // namespace veyrun

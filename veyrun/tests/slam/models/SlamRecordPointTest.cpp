/*
 * Checks a record point as it is parsed from JSON, copied, turned into a map or text, and matched
 * to its numeric type code. Parsing is strict about JSON types but lenient about the code itself:
 * an unfamiliar number becomes a control point, while a text where a number belongs fails the
 * whole parse. Row tables cover the codes and the rejected inputs, and the single tests follow all
 * fields of one point.
 */
#include "slam/models/SlamRecordPoint.h"

#include <gtest/gtest.h>

#include "JsonFixture.h"

namespace veyrun {
namespace {

using test::jsonObject;

struct TypeRow {
  const char* json;
  SlamRecordPointType expected;
};

class RecordPointTypeTest : public testing::TestWithParam<TypeRow> {};

TEST_P(RecordPointTypeTest, onlyTwoAndThreeAreNotControlPoints) {
  const auto point = SlamRecordPoint::fromMap(jsonObject(GetParam().json));
  // Stops the row here on a failed parse, because the next line reads through the result.
  ASSERT_TRUE(point) << GetParam().json;
  EXPECT_EQ(point->type, GetParam().expected) << GetParam().json;
}

// 4294967298 is 2^32 + 2: cut down to 32 bits it would become 2 and pass for static_, so this row
// proves that the full value is compared. A null type and a missing one both fall back to control.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordPointTypeTest,
    testing::Values(
        TypeRow{R"({"name": "p", "index": 1, "type": 2})", SlamRecordPointType::static_},
        TypeRow{R"({"name": "p", "index": 1, "type": 3})", SlamRecordPointType::feature},
        TypeRow{R"({"name": "p", "index": 1, "type": 1})", SlamRecordPointType::control},
        TypeRow{R"({"name": "p", "index": 1, "type": 0})", SlamRecordPointType::control},
        TypeRow{R"({"name": "p", "index": 1, "type": 4294967298})", SlamRecordPointType::control},
        TypeRow{R"({"name": "p", "index": 1, "type": null})", SlamRecordPointType::control},
        TypeRow{R"({"name": "p", "index": 1})", SlamRecordPointType::control}));

TEST(SlamRecordPointTest, readsNameIndexAndTime) {
  const auto point = SlamRecordPoint::fromMap(
      jsonObject(R"({"name": "GCP1", "index": 4, "time": 1734246000.25, "type": 3})"));
  ASSERT_TRUE(point);
  EXPECT_EQ(point->name, "GCP1");
  EXPECT_EQ(point->index, 4);
  // The fraction .25 has an exact binary form, so comparing with == is sound here, and the text
  // below must show it without rounding.
  EXPECT_EQ(point->time, 1734246000.25);
  EXPECT_EQ(point->toString(),
            "{name: GCP1, index: 4, time: 1734246000.25, type: SlamRecordPointType.feature}");
  // A null time counts as absent rather than as a wrong type, and 0 is a valid index.
  const auto untimed =
      SlamRecordPoint::fromMap(jsonObject(R"({"name": "a", "index": 0, "time": null})"));
  ASSERT_TRUE(untimed);
  EXPECT_FALSE(untimed->time);
  EXPECT_EQ(untimed->toString(),
            "{name: a, index: 0, time: null, type: SlamRecordPointType.control}");
}

class RecordPointBadTest : public testing::TestWithParam<const char*> {};

TEST_P(RecordPointBadTest, aWrongTypeFails) {
  EXPECT_FALSE(SlamRecordPoint::fromMap(jsonObject(GetParam()))) << GetParam();
}

// Name and index have no default, so leaving either out fails. Time and type may be left out, yet
// must be numbers once given, and an index of 1.5 is refused instead of being rounded.
INSTANTIATE_TEST_SUITE_P(Rows, RecordPointBadTest,
                         testing::Values(R"({"name": "p", "index": "1"})",
                                         R"({"name": "p", "index": 1.5})",
                                         R"({"name": "p", "index": 1, "time": "10"})",
                                         R"({"name": "p", "index": 1, "type": "2"})",
                                         R"({"name": 5, "index": 1})", R"({"index": 1})",
                                         R"({"name": "p"})"));

TEST(SlamRecordPointTest, copyWithChangesOnlyTheName) {
  const SlamRecordPoint point{
      .name = "a", .index = 7, .time = 2.5, .type = SlamRecordPointType::static_};
  const SlamRecordPoint renamed = point.copyWith("b");
  EXPECT_EQ(renamed.name, "b");
  EXPECT_EQ(renamed.index, 7);
  EXPECT_EQ(renamed.time, 2.5);
  EXPECT_EQ(renamed.type, SlamRecordPointType::static_);
  // The source must keep its own name, since copyWith returns a new point.
  EXPECT_EQ(point.name, "a");
}

TEST(SlamRecordPointTest, mapHoldsTheTypeItself) {
  const SlamRecordPoint point{.name = "a", .index = 7, .type = SlamRecordPointType::feature};
  const QVariantMap map = point.toMap();
  EXPECT_EQ(map.value("name").toString(), "a");
  EXPECT_EQ(map.value("index").toLongLong(), 7);
  // QVariantMap::value returns an invalid variant, which is also null, for a missing key, so this
  // holds whether time is stored as null or left out.
  EXPECT_TRUE(map.value("time").isNull());
  EXPECT_EQ(map.value("type").value<SlamRecordPointType>(), SlamRecordPointType::feature);
}

struct CodeRow {
  SlamRecordPointType type;
  int code;
  const char* name;
};

class RecordPointCodeTest : public testing::TestWithParam<CodeRow> {};

// The round trip is promised from type to code and back, not for any incoming number: a point
// parsed with type 0 becomes control, and control is sent as 1.
TEST_P(RecordPointCodeTest, eachTypeSendsACodeTheScannerReadsBack) {
  const CodeRow& row = GetParam();
  EXPECT_EQ(slamRecordPointTypeCode(row.type), row.code);
  EXPECT_EQ(slamRecordPointTypeOf(row.code), row.type);
  EXPECT_EQ(slamRecordPointTypeName(row.type), row.name);
  EXPECT_EQ(slamRecordPointTypeText(row.type), QStringLiteral("SlamRecordPointType.") + row.name);
}

// The enumerator is static_ because static is a C++ keyword, but its name and text carry no
// underscore.
INSTANTIATE_TEST_SUITE_P(Rows, RecordPointCodeTest,
                         testing::Values(CodeRow{SlamRecordPointType::control, 1, "control"},
                                         CodeRow{SlamRecordPointType::static_, 2, "static"},
                                         CodeRow{SlamRecordPointType::feature, 3, "feature"}));

}  // namespace
}  // namespace veyrun

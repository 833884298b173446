/*
 * Checks how the version reports of four models are parsed and how the main version number
 * switches features on. A helper builds one version object per model from a small JSON report, and
 * the gate functions question it through the common base type, so a single table of rows covers
 * the thresholds of every model. The other tests deal with parsing: required keys, integer values,
 * hexadecimal identifiers, text output and the identifier lists of DeviceCodes.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "JsonFixture.h"
#include "slam/models/DeviceCodes.h"
#include "slam/models/PellarVersions.h"
#include "slam/models/QuillonVersions.h"
#include "slam/models/SorvikVersions.h"
#include "slam/models/TormundVersions.h"

namespace veyrun {
namespace {

using test::jsonObject;

// Builds the complete report that quillon, sorvik and tormund share. Only rk_soft_ver is left to
// the caller, since that is the number the gates compare. The identifiers include 255 and 4096
// because their hexadecimal forms, ff and 1000, cannot be mistaken for the decimal ones.
QJsonObject gen2Versions(qint64 main) {
  QJsonObject object = jsonObject(R"({
    "rk_hard_ver": 2, "rk_uuid_0": 0, "rk_uuid_1": 255, "rk_uuid_2": 4096,
    "fpga_hard_ver": 3, "fpga_soft_ver": 4, "fpga_uuid_0": 10, "fpga_uuid_1": 11, "fpga_uuid_2": 12,
    "mcu_hard_ver": 5, "mcu_soft_ver": 6, "mcu_uuid_0": 13, "mcu_uuid_1": 14, "mcu_uuid_2": 15})");
  object.insert("rk_soft_ver", main);
  return object;
}

// Any name other than pellar, quillon and tormund ends up as sorvik, so a new model needs its own
// branch before the last return. The map results are dereferenced at once, which holds only while
// the reports built here carry every key that parsing requires.
std::unique_ptr<SlamVersionInfo> versionsOf(const std::string& model, qint64 main) {
  if (model == "pellar") {
    // x8 alone makes a valid pellar report; its other versions are optional.
    QJsonObject object{{"x8", main}};
    return std::make_unique<PellarVersions>(*PellarVersions::map(object));
  }
  if (model == "quillon")
    return std::make_unique<QuillonVersions>(*QuillonVersions::map(gen2Versions(main)));
  if (model == "tormund")
    return std::make_unique<TormundVersions>(*TormundVersions::map(gen2Versions(main)));
  return std::make_unique<SorvikVersions>(*SorvikVersions::map(gen2Versions(main)));
}

using Gate = std::function<bool(const SlamVersionInfo&)>;

struct GateRow {
  // Serves only to label a failure; the function in gate decides what is asked, so the two must be
  // kept in step by hand.
  const char* name;
  const char* model;
  qint64 mainVersion;
  bool expected;
  Gate gate;
};

const Gate recordPointList = [](const SlamVersionInfo& v) { return v.supportRecordPointList(); };
const Gate syncWithTimezone = [](const SlamVersionInfo& v) {
  return v.supportSyncTimeWithTimezone();
};
const Gate setPointName = [](const SlamVersionInfo& v) { return v.supportSetRecordPointName(); };
const Gate addPointWithName = [](const SlamVersionInfo& v) {
  return v.supportAddRecordPointWithName();
};
const Gate featurePoint = [](const SlamVersionInfo& v) { return v.supportFeaturePoint(); };
// This gate and the next are asked through PellarVersions, so their rows must name pellar: with
// another model the reference cast throws std::bad_cast.
const Gate exposure = [](const SlamVersionInfo& v) {
  return dynamic_cast<const PellarVersions&>(v).supportExposureParams();
};
const Gate errorCodeFpga = [](const SlamVersionInfo& v) {
  return dynamic_cast<const PellarVersions&>(v).supportErrorCodeFpga();
};

// Threshold rows come in pairs one step apart, as with sorvik feature points, closed at 30020 and
// open at 30021. A threshold is not the whole rule, though: sorvik passes recordPointList at 25000
// but not at 30000, while its featurePoint stays closed at 25000. A change to a gate therefore has
// to keep both the pairs and these rows from the middle range.
class FeatureGateTest : public testing::TestWithParam<GateRow> {};

TEST_P(FeatureGateTest, opensAtItsThreshold) {
  const GateRow& row = GetParam();
  // The object from versionsOf is a temporary that lives until the comparison is done, so the gate
  // may use it by reference but must not keep it.
  EXPECT_EQ(row.gate(*versionsOf(row.model, row.mainVersion)), row.expected)
      << row.name << " " << row.model << " " << row.mainVersion;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, FeatureGateTest, testing::Values(
    GateRow{"exposure", "pellar", 1407, false, exposure},
    GateRow{"exposure", "pellar", 1408, true, exposure},
    GateRow{"exposure", "pellar", 20000, true, exposure},
    GateRow{"errorCodeFpga", "pellar", 1445, false, errorCodeFpga},
    GateRow{"errorCodeFpga", "pellar", 1446, true, errorCodeFpga},
    GateRow{"recordPointList", "pellar", 1445, false, recordPointList},
    GateRow{"recordPointList", "pellar", 1446, true, recordPointList},
    GateRow{"syncWithTimezone", "pellar", 1445, false, syncWithTimezone},
    GateRow{"syncWithTimezone", "pellar", 1446, true, syncWithTimezone},
    GateRow{"setPointName", "pellar", 1407, false, setPointName},
    GateRow{"setPointName", "pellar", 1408, true, setPointName},
    GateRow{"addPointWithName", "pellar", 1445, false, addPointWithName},
    GateRow{"addPointWithName", "pellar", 1446, true, addPointWithName},
    GateRow{"featurePoint", "pellar", 1463, false, featurePoint},
    GateRow{"featurePoint", "pellar", 1464, true, featurePoint},
    // Range builds pass every first-generation gate, from 20001 to 29999 only.
    GateRow{"exposure", "pellar", 20001, true, exposure},
    GateRow{"featurePoint", "pellar", 25000, true, featurePoint},
    GateRow{"errorCodeFpga", "pellar", 29999, true, errorCodeFpga},
    GateRow{"featurePoint", "pellar", 1000, false, featurePoint},
    GateRow{"recordPointList", "quillon", 1, true, recordPointList},
    GateRow{"syncWithTimezone", "quillon", 1, true, syncWithTimezone},
    GateRow{"setPointName", "quillon", 1, true, setPointName},
    GateRow{"addPointWithName", "quillon", 1, true, addPointWithName},
    GateRow{"featurePoint", "quillon", 1, false, featurePoint},
    GateRow{"featurePoint", "quillon", 30012, false, featurePoint},
    GateRow{"featurePoint", "quillon", 30013, true, featurePoint},
    GateRow{"recordPointList", "tormund", 1, true, recordPointList},
    GateRow{"featurePoint", "tormund", 30011, false, featurePoint},
    GateRow{"featurePoint", "tormund", 30012, true, featurePoint},
    GateRow{"recordPointList", "sorvik", 30014, false, recordPointList},
    GateRow{"recordPointList", "sorvik", 30015, true, recordPointList},
    GateRow{"syncWithTimezone", "sorvik", 30014, false, syncWithTimezone},
    GateRow{"syncWithTimezone", "sorvik", 30015, true, syncWithTimezone},
    GateRow{"setPointName", "sorvik", 30014, false, setPointName},
    GateRow{"setPointName", "sorvik", 30015, true, setPointName},
    GateRow{"addPointWithName", "sorvik", 1, true, addPointWithName},
    GateRow{"recordPointList", "sorvik", 25000, true, recordPointList},
    GateRow{"featurePoint", "sorvik", 25000, false, featurePoint},
    GateRow{"featurePoint", "sorvik", 30020, false, featurePoint},
    GateRow{"featurePoint", "sorvik", 30021, true, featurePoint},
    GateRow{"recordPointList", "sorvik", 30000, false, recordPointList}));
// clang-format on

TEST(SlamVersionInfoTest, compareVersionMeansAtLeast) {
  // Equality counts as reached: 30015 satisfies 30014 and 30015 but not 30016.
  const auto versions = versionsOf("sorvik", 30015);
  EXPECT_EQ(versions->mainVersion(), 30015);
  EXPECT_TRUE(versions->compareVersion(30015));
  EXPECT_TRUE(versions->compareVersion(30014));
  EXPECT_FALSE(versions->compareVersion(30016));
}

TEST(PellarVersionsTest, printsAbsentValuesAsNull) {
  const auto versions = PellarVersions::map(jsonObject(R"({"x8": 1446, "vs405": 12})"));
  ASSERT_TRUE(versions);
  EXPECT_EQ(versions->mainVersion(), 1446);
  // The string is compared whole, so its punctuation counts too: the two absent values follow
  // their labels without a colon, while 405 and x8 have one.
  EXPECT_EQ(versions->toString(), "SlamVersions: 405:12, 1126null, fpganull, x8:1446");
}

// Being optional does not excuse a wrong type: the last report has a good x8 but is refused
// because fpga is a text, whereas a report without fpga parses.
TEST(PellarVersionsTest, needsAnIntegerX8) {
  EXPECT_FALSE(PellarVersions::map(jsonObject(R"({"vs405": 12})")));
  EXPECT_FALSE(PellarVersions::map(jsonObject(R"({"x8": "1446"})")));
  EXPECT_FALSE(PellarVersions::map(jsonObject(R"({"x8": 1446, "fpga": "3"})")));
}

// The numbers become texts with no 0x prefix and no padding: 0 gives 0, 255 gives ff, 4096 gives
// 1000 and 15 gives f. Versions such as fpgaSoftVer stay numbers.
TEST(Gen2VersionsTest, uuidsAreLowerCaseHexadecimal) {
  const auto sorvik = SorvikVersions::map(gen2Versions(30015));
  ASSERT_TRUE(sorvik);
  EXPECT_EQ(sorvik->rkUuid0, "0");
  EXPECT_EQ(sorvik->rkUuid1, "ff");
  EXPECT_EQ(sorvik->rkUuid2, "1000");
  EXPECT_EQ(sorvik->fpgaSoftVer, 4);
  EXPECT_EQ(sorvik->mcuUuid2, "f");
  const auto tormund = TormundVersions::map(gen2Versions(30012));
  ASSERT_TRUE(tormund);
  EXPECT_EQ(tormund->rkUuid2, "1000");
  EXPECT_EQ(tormund->mcuUuid0, "d");
}

class Gen2MissingKeyTest : public testing::TestWithParam<const char*> {};

// Starts from a full report each time, so the removed key is the only possible cause of failure.
TEST_P(Gen2MissingKeyTest, everyModelNeedsEachKey) {
  QJsonObject object = gen2Versions(30015);
  object.remove(GetParam());
  EXPECT_FALSE(QuillonVersions::map(object)) << GetParam();
  EXPECT_FALSE(SorvikVersions::map(object)) << GetParam();
  EXPECT_FALSE(TormundVersions::map(object)) << GetParam();
  // Puts the key back as a text, so this failure comes from the wrong type and no longer from
  // absence.
  object.insert(GetParam(), "1");
  EXPECT_FALSE(SorvikVersions::map(object)) << GetParam();
}

// Covers nine of the fifteen keys: both versions of rk, fpga and mcu, and one identifier for each
// of the three.
INSTANTIATE_TEST_SUITE_P(Keys, Gen2MissingKeyTest,
                         testing::Values("rk_hard_ver", "rk_soft_ver", "rk_uuid_1", "fpga_hard_ver",
                                         "fpga_soft_ver", "fpga_uuid_2", "mcu_hard_ver",
                                         "mcu_soft_ver", "mcu_uuid_0"));

// The serial is optional, since the plain gen2Versions report has no sn and still parses as
// tormund.
TEST(TormundVersionsTest, aSerialWhenPresentMustBeAText) {
  QJsonObject object = gen2Versions(30012);
  object.insert("sn", "T123");
  EXPECT_TRUE(TormundVersions::map(object));
  // Inserting under an existing key replaces its value, so the two reports differ only in the type
  // of sn.
  object.insert("sn", 123);
  EXPECT_FALSE(TormundVersions::map(object));
}

// The separate keys are gathered into lists in the order of their numbers. idRv1126 is missing
// here, which leaves rv1126Id empty without failing the parse.
TEST(DeviceCodesTest, readsTheIdentifierLists) {
  const auto codes = DeviceCodes::map(jsonObject(
      R"({"id40501": "a", "id40502": "b", "id40503": "c", "idLidar01": "l1", "idLidar02": "l2"})"));
  ASSERT_TRUE(codes);
  EXPECT_EQ(codes->mcuIds, (QStringList{"a", "b", "c"}));
  EXPECT_EQ(codes->lidarIds, (QStringList{"l1", "l2"}));
  EXPECT_FALSE(codes->rv1126Id);
}

TEST(DeviceCodesTest, failsWithoutAListText) {
  const auto codes = DeviceCodes::map(jsonObject(
      R"({"id40501": "a", "id40502": "b", "id40503": "c", "idLidar01": "l1", "idRv1126": "r"})"));
  // Has to stop on an unexpected success, because the next line reads the error, which must name
  // the absent key. The idRv1126 given in this report does not make up for the missing idLidar02.
  ASSERT_FALSE(codes);
  EXPECT_TRUE(codes.error().detail.contains("idLidar02"));
  EXPECT_FALSE(DeviceCodes::map(jsonObject(
      R"({"id40501": "a", "id40502": "b", "id40503": 3, "idLidar01": "l1", "idLidar02": "l2"})")));
}

}  // namespace
}  // namespace veyrun

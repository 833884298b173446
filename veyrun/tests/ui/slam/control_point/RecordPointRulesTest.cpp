// The firmware gates and the controls they show, read from the version records the emulator's
// answers make; the axis names of each coordinate type.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/slam/control_point/ControlPointWorld.h"
#include "ui/slam/control_point/CoordinateAxisNames.h"
#include "ui/slam/control_point/RecordPointGates.h"

namespace veyrun {
namespace {

using emulator::ScannerModel;

// One model and firmware with the gates it must open. `staticButton` stands apart from the gates
// because it depends on the model too: pellar and tormund do not show it even with the gates open.
struct GateCase {
  std::string name;
  ScannerModel model;
  QString serial;
  qint64 version;
  RecordPointGates gates;
  // Controls with the GCP mode on.
  bool staticButton;
};

// The value-initialised record has each gate off. It serves as the expected value for the oldest
// firmware and for a device without a version record.
constexpr RecordPointGates closed{};
constexpr RecordPointGates all{
    .recordPointList = true, .setName = true, .addWithName = true, .featureTestShot = true};
constexpr RecordPointGates allButShot{
    .recordPointList = true, .setName = true, .addWithName = true, .featureTestShot = false};

// The rows sit on both sides of the version where a gate changes: pellar 1407 opens nothing, 1408
// opens naming, 1446 adds the list and adding by name, and 1464 adds the test shot. The same
// number can mean different things: 30012 opens one gate on sorvik, three on quillon and all four
// on tormund.
TEST(RecordPointGatesTest, eachModelsFirmwareOpensItsGates) {
  const QString pellar = QStringLiteral("PELLAR220400089");
  const QString sorvik = QStringLiteral("SORVIK2204001");
  const QString quillon = QStringLiteral("QUILLON2204001");
  const QString tormund = QStringLiteral("TORMUND2204001");
  const std::vector<GateCase> cases{
      {"pellar 1285", ScannerModel::pellar, pellar, 1285, closed, false},
      {"pellar 1407", ScannerModel::pellar, pellar, 1407, closed, false},
      {"pellar 1408", ScannerModel::pellar, pellar, 1408, {.setName = true}, false},
      {"pellar 1445", ScannerModel::pellar, pellar, 1445, {.setName = true}, false},
      {"pellar 1446", ScannerModel::pellar, pellar, 1446, allButShot, false},
      {"pellar 1464", ScannerModel::pellar, pellar, 1464, all, false},
      {"pellar 20001", ScannerModel::pellar, pellar, 20001, all, false},
      {"pellar 29999", ScannerModel::pellar, pellar, 29999, all, false},
      {"sorvik 30012", ScannerModel::sorvik, sorvik, 30012, {.addWithName = true}, false},
      {"sorvik 30015", ScannerModel::sorvik, sorvik, 30015, allButShot, true},
      {"sorvik 30021", ScannerModel::sorvik, sorvik, 30021, all, true},
      {"sorvik 20001", ScannerModel::sorvik, sorvik, 20001, allButShot, true},
      {"sorvik 29999", ScannerModel::sorvik, sorvik, 29999, allButShot, true},
      {"quillon 30012", ScannerModel::quillon, quillon, 30012, allButShot, true},
      {"quillon 30013", ScannerModel::quillon, quillon, 30013, all, true},
      {"tormund 30012", ScannerModel::tormund, tormund, 30012, all, false},
      {"tormund 20001", ScannerModel::tormund, tormund, 20001, allButShot, false},
  };
  for (const GateCase& row : cases) {
    // Each row gets its own world, because the version record comes from the answers of that row's
    // emulator.
    test::ControlPointWorld world({.model = row.model,
                                   .serial = row.serial,
                                   .firmware = row.version,
                                   .address = QHostAddress(QStringLiteral("127.0.0.1")),
                                   .webDav = {}});
    ASSERT_TRUE(world.started) << row.name;
    // This must come before startJob(), which brings the version record.
    EXPECT_EQ(RecordPointGates::of(world.device->versionInfo()), closed)
        << row.name << ": no version record closes every gate";
    world.startJob();
    const RecordPointGates gates = RecordPointGates::of(world.device->versionInfo());
    EXPECT_EQ(gates.recordPointList, row.gates.recordPointList) << row.name;
    EXPECT_EQ(gates.setName, row.gates.setName) << row.name;
    EXPECT_EQ(gates.addWithName, row.gates.addWithName) << row.name;
    EXPECT_EQ(gates.featureTestShot, row.gates.featureTestShot) << row.name;
    // The last argument is the GCP mode. With it on, the mode button depends on the model alone
    // and the feature and list buttons follow the list gate.
    const RecordPointButtons on = RecordPointButtons::of(world.device->deviceType(), gates, true);
    EXPECT_EQ(on.mode, row.model == ScannerModel::pellar) << row.name;
    EXPECT_TRUE(on.add) << row.name;
    EXPECT_EQ(on.staticPoint, row.staticButton) << row.name;
    EXPECT_EQ(on.addFeature, row.gates.recordPointList) << row.name;
    EXPECT_EQ(on.list, row.gates.recordPointList) << row.name;
    // With the mode off, both add buttons disappear even where the gates are open.
    const RecordPointButtons off = RecordPointButtons::of(world.device->deviceType(), gates, false);
    EXPECT_FALSE(off.add) << row.name;
    EXPECT_FALSE(off.addFeature) << row.name;
  }
}

// The expected text keys for axes 0, 1 and 2, in that order; no value means that the axis has no
// key.
struct AxisCase {
  CoordinateSystemType type;
  std::vector<std::optional<QString>> keys;
};

// ENU and NEU use the same three keys with the first two swapped. XYZ has no keys, so a caller
// must cope with an empty result.
TEST(CoordinateAxisNamesTest, eachTypeNamesItsThreeAxes) {
  const std::vector<AxisCase> cases{
      {CoordinateSystemType::BLH, {"latitude", "longitude", "earthHeightM"}},
      {CoordinateSystemType::XYZ, {std::nullopt, std::nullopt, std::nullopt}},
      {CoordinateSystemType::ENU, {"enuOfeName", "enuOfnName", "enuOfuName"}},
      {CoordinateSystemType::NEU, {"enuOfnName", "enuOfeName", "enuOfuName"}},
  };
  for (const AxisCase& row : cases) {
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(coordinateAxisNameKey(row.type, axis), row.keys[static_cast<std::size_t>(axis)])
          << coordinateSystemTypeText(row.type).toStdString() << " axis " << axis;
    }
    // Axis 3 lies one past the last axis and gives no key for each of the types.
    EXPECT_EQ(coordinateAxisNameKey(row.type, 3), std::nullopt);
  }
}

}  // namespace
}  // namespace veyrun

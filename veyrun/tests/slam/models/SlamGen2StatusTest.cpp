/*
 * Checks how nine integer codes in one JSON object decode into per-module flags, error texts and
 * getters. codes() builds the usual input by filling the keys with zero and overriding a few; the
 * tests then decode it and reach a module through moduleOf or its getter. The flag table drives
 * both the one-bit tests and the order test, and a second table pairs getters with bits. All nine
 * codes are required, and a flag in the table is raised when its bit is 1. Installing a text
 * lookup changes shared state, so the language test resets it at the end.
 */
#include "slam/models/SlamGen2Status.h"

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "JsonFixture.h"
#include "app/Messages.h"
#include "support/TableLookup.h"

namespace veyrun {
namespace {

using test::jsonObject;

// The order matches the one errors() follows, and the missing-key test walks through the same
// list. A module added here also needs a branch in moduleOf and rows in the flag table.
const char* const codeKeys[] = {"code_command",   "code_mcu",   "code_fpga",
                                "code_i2000",     "code_imu",   "code_raster",
                                "code_time_sync", "code_lidar", "code_camera"};

// Inserting an existing key replaces its value, so set overrides the zeros. A misspelled key is
// added as an extra entry and its module stays 0.
QJsonObject codes(std::map<QString, qint64> set = {}) {
  QJsonObject object;
  for (const char* key : codeKeys) object.insert(key, 0);
  for (const auto& [key, value] : set) object.insert(key, value);
  return object;
}

SlamGen2Status decodeGen2(const QJsonObject& object) {
  auto status = SlamGen2Status::fromMap(object);
  // Non-fatal, because a function returning a value can't use a fatal assertion.
  EXPECT_TRUE(status) << (status ? "" : status.error().detail.toStdString());
  // An empty object can't serve as the fallback, since each code is required; nine zeros give a
  // status with no errors.
  return status.value_or(SlamGen2Status(0, 0, 0, 0, 0, 0, 0, 0, 0));
}

// The result refers into status, which has to outlive it. A key without a branch ends at the
// camera module, so a misspelled name would test the wrong module instead of failing at once.
const SlamStatusCode& moduleOf(const SlamGen2Status& status, const QString& key) {
  if (key == "code_command") return status.codeCommon();
  if (key == "code_mcu") return status.codeMcu();
  if (key == "code_fpga") return status.codeFpga();
  if (key == "code_i2000") return status.codeI2000();
  if (key == "code_imu") return status.codeImu();
  if (key == "code_raster") return status.codeRaster();
  if (key == "code_time_sync") return status.codeTimeSync();
  if (key == "code_lidar") return status.codeLidar();
  return status.codeCamera();
}

// Rows stand in the order the module's toMap must list them. That is not always bit order: the
// lidar gpsError, 0x40, comes after isUpgraded, 0x20000. Texts are compared as they stand, with
// their punctuation and trailing spaces.
struct Gen2FlagRow {
  const char* module;
  const char* flag;
  quint64 mask;
  const char* text;  // "" when the flag yields none
};

// clang-format off
const Gen2FlagRow gen2FlagRows[] = {
    {"code_command", "wifi", 0x1, "Wi-Fi is disconnected"},
    {"code_command", "uuid", 0x2, "Error fetch uuid"},
    {"code_command", "shut", 0x10, "Shut down"},
    {"code_command", "ssd_space_is_low", 0x100, "SSD space is low"},
    {"code_command", "ssd_space_is_full", 0x200, "SSD space is full, stop working"},
    {"code_mcu", "mcuOffLine", 0x1, "Motor: offline"},
    {"code_mcu", "mcuVersion", 0x2, "Motor: Version error"},
    {"code_mcu", "mcuUuid", 0x4, "Motor：Error fetch uuid"},
    {"code_mcu", "mcuUpgrade", 0x8, "Motor: Upgrading"},
    {"code_mcu", "mx8TempLow", 0x100, "Motor：Low temp"},
    {"code_mcu", "mx8TempHigh", 0x200, "Motor: High temp"},
    {"code_mcu", "fpgaTempLow", 0x400, "Logic：Low temp"},
    {"code_mcu", "fpgaTempHigh", 0x800, "Logic: High temp"},
    {"code_mcu", "batteryUpgrade", 0x10000, "Battery: Upgrading"},
    {"code_mcu", "batteryOffline", 0x20000, "Battery: Offline"},
    {"code_mcu", "powerLidar", 0x80000, "Lidar: Power off"},
    {"code_fpga", "programFile", 0x1, "Logic: Error load file"},
    {"code_fpga", "program", 0x2, "Logic: Error running program"},
    {"code_fpga", "offline", 0x4, "Logic: Offline"},
    {"code_fpga", "version", 0x8, "Logic: Error fetch version"},
    {"code_fpga", "uuid", 0x10, "Logic: Error fetch uuid"},
    {"code_fpga", "ready", 0x20, "Logic: Not ready"},
    {"code_fpga", "timeSync", 0x40, "Logic: Error sync time"},
    {"code_fpga", "ppsLock", 0x80, "Logic: No pps"},
    {"code_fpga", "rtcmTimeOut", 0x100, "Logic: RMC time out"},
    {"code_fpga", "rtcmTimeError", 0x200, "Logic: RMC time error"},
    {"code_fpga", "rasterResolution", 0x10000, "Raster resolution error"},
    {"code_fpga", "rasterSignal", 0x20000, "Raster signal error"},
    {"code_fpga", "rasterA", 0x40000, "Raster A error"},
    {"code_fpga", "rasterB", 0x80000, "Raster B error"},
    {"code_fpga", "rasterZ", 0x100000, "Raster Z error"},
    {"code_fpga", "imuConfig", 0x200000, "IMU not config"},
    {"code_fpga", "rtcConfig", 0x400000, "RTC not config"},
    {"code_fpga", "rtcError", 0x800000, "RTC power down"},
    {"code_i2000", "dataError", 0x1, "IMU(H): Data error"},
    {"code_i2000", "dataRead", 0x2, "IMU(H): Error read data"},
    {"code_i2000", "timeSync", 0x4, "IMU(H): Error sync time"},
    {"code_i2000", "dataWrite", 0x8, "IMU(H): Error write data"},
    {"code_i2000", "upgrade", 0x10, "IMU(H): Upgrading"},
    {"code_i2000", "offline", 0x20, "IMU(H): Offline"},
    {"code_i2000", "acceleration", 0x100, "Acceleration sensor offline"},
    {"code_i2000", "gyroscope", 0x200, "Sensor offline: Gyroscope"},
    {"code_i2000", "pressure", 0x400, "Sensor offline: Barometer"},
    {"code_i2000", "magnetic", 0x800, "Sensor offline: magnetometer"},
    {"code_imu", "dataError", 0x1, "IMU(L): Data error"},
    {"code_imu", "dataRead", 0x2, "IMU(L): Error read data"},
    {"code_imu", "dataWrite", 0x4, "IMU(L): Error write data"},
    {"code_imu", "offline", 0x8, "IMU(L): Offline"},
    {"code_raster", "dataError", 0x1, "Raster: Data error"},
    {"code_raster", "dataRead", 0x2, "Raster: Error read data"},
    {"code_raster", "dataWrite", 0x4, "Raster: Error write data"},
    {"code_time_sync", "sync", 0x1, "Time: Not sync"},
    {"code_time_sync", "system", 0x2, "Time: Failed sync"},
    {"code_time_sync", "pps", 0x4, "Time: Error updating pps"},
    {"code_time_sync", "rmc", 0x8, "Time: Lack of sync info"},
    {"code_lidar", "lidarConnect", 0x1, "Lidar: Disconnected"},
    {"code_lidar", "noData", 0x2, "Lidar: No data"},
    {"code_lidar", "dataError", 0x4, "Lidar: Data error"},
    {"code_lidar", "dataWrite", 0x8, "Lidar: Error write data"},
    {"code_lidar", "dataWriteSlow", 0x10, "Lidar: Slow writing data"},
    {"code_lidar", "timeSync", 0x20, "Lidar: Error sync time  "},
    {"code_lidar", "sendData", 0x80, ""},
    {"code_lidar", "realTimeData", 0x100, ""},
    {"code_lidar", "interTempAbn", 0x200, "Lidar: Abnormal internal temperature"},
    {"code_lidar", "envTempHigh", 0x400, "Lidar: High ambient temperature"},
    {"code_lidar", "envTempError", 0x800, "Lidar: Temperature limit exceeds!"},
    {"code_lidar", "equVoltError", 0x1000, "Lidar: Abnormal external voltage"},
    {"code_lidar", "equParamError", 0x2000, "Lidar: Error Device parameters"},
    {"code_lidar", "scanModAbnRecover", 0x4000, "Lidar: Scanning module abnormal, recovering..."},
    {"code_lidar", "scanModuleError", 0x8000, "Lidar: Scanning module abnormal"},
    {"code_lidar", "isUpgrading", 0x10000, "Lidar: Upgrading"},
    {"code_lidar", "isUpgraded", 0x20000, ""},
    {"code_lidar", "gpsError", 0x40, "Lidar: Error GPS signal"},
    {"code_lidar", "ppsError", 0x40000, "Lidar: Error PPS signal"},
    {"code_camera", "opticalCamPipeline", 0x1, "Optical Cam: Error pipeline"},
    {"code_camera", "opticalCamRecord", 0x2, "Optical Cam: Error recoding"},
    {"code_camera", "opticalCamEncShare", 0x4, "Optical Cam: Error sharing ENC data"},
    {"code_camera", "opticalCamYuvShare", 0x8, "Optical Cam: Error sharing YUV data"},
    {"code_camera", "opticalCamSnap", 0x10, "Optical Cam: Error capturing"},
    {"code_camera", "opticalCamContinues", 0x20, "Optical Cam: Error continuous shooting"},
    {"code_camera", "colorCamPipeline", 0x10000, "Color Cam: Error pipeline"},
    {"code_camera", "colorCamRecord", 0x20000, "Color Cam: Error recoding"},
    {"code_camera", "colorCamEncShare", 0x40000, "Color Cam: Error sharing ENC data"},
    {"code_camera", "colorCamYuvShare", 0x80000, "Color Cam: Error sharing YUV data"},
    {"code_camera", "colorCamSnap", 0x100000, "Color Cam: Error capturing"},
    {"code_camera", "colorCamContinues", 0x200000, "Color Cam: Error continuous shooting"},
};
// clang-format on

class Gen2FlagTest : public testing::TestWithParam<Gen2FlagRow> {};

TEST_P(Gen2FlagTest, itsBitRaisesOnlyItsFlagAndText) {
  const Gen2FlagRow& row = GetParam();
  const SlamGen2Status status = decodeGen2(codes({{row.module, static_cast<qint64>(row.mask)}}));
  const SlamStatusCode& code = moduleOf(status, row.module);
  // Walks the module's full flag list, so a mask that overlaps another flag's shows up as a second
  // true entry.
  for (const auto& [name, set] : code.toMap())
    EXPECT_EQ(set, name == row.flag) << name.toStdString();
  // An empty text means the flag can be up without being reported as an error, as for sendData;
  // the expected list is then empty.
  const QStringList texts = *row.text ? QStringList{QString::fromUtf8(row.text)} : QStringList{};
  EXPECT_EQ(code.errors(), texts);
  // The other eight codes are 0, so the combined list must equal this module's own list.
  EXPECT_EQ(status.errors(), texts);
}

INSTANTIATE_TEST_SUITE_P(AllTables, Gen2FlagTest, testing::ValuesIn(gen2FlagRows),
                         [](const auto& info) {
                           // The module prefix keeps names unique, as flags such as dataError and
                           // timeSync occur in more than one module.
                           return std::string(info.param.module) + "_" + info.param.flag;
                         });

TEST(SlamGen2StatusTest, eachTableListsItsFlagsInOrder) {
  const SlamGen2Status status = decodeGen2(codes());
  for (const char* key : codeKeys) {
    std::vector<QString> expected;
    for (const Gen2FlagRow& row : gen2FlagRows) {
      // Wrapped in QString so that characters are compared; two const char pointers would compare
      // addresses.
      if (QString(row.module) == key) expected.push_back(row.flag);
    }
    std::vector<QString> actual;
    for (const auto& [name, set] : moduleOf(status, key).toMap()) actual.push_back(name);
    EXPECT_EQ(actual, expected) << key;
  }
}

// Zero is the healthy value for each code, which is what lets the other tests set one bit and
// expect one text.
TEST(SlamGen2StatusTest, allCodesZeroGiveNoError) {
  const SlamGen2Status status = decodeGen2(codes());
  EXPECT_TRUE(status.errors().isEmpty());
  EXPECT_FALSE(status.hasCameraError());
}

TEST(SlamGen2StatusTest, stateBitsOutsideTheTableYieldNoText) {
  // 0x2000 and 0x8000 have getters but no row in the flag table, so they can be read without
  // yielding a text.
  const SlamGen2Status command = decodeGen2(codes({{"code_command", 0x2000 | 0x8000}}));
  EXPECT_TRUE(command.errors().isEmpty());
  EXPECT_TRUE(command.codeCommon().rtcmTimeout());
  EXPECT_TRUE(command.codeCommon().dataReady());
  EXPECT_FALSE(command.codeCommon().nTripError());
  // These two lidar bits do have rows, with an empty text, and must be skipped instead of adding
  // an empty string to the list.
  const SlamGen2Status lidar = decodeGen2(codes({{"code_lidar", 0x80 | 0x100}}));
  EXPECT_TRUE(lidar.errors().isEmpty());
  EXPECT_TRUE(lidar.codeLidar().isSendData());
}

TEST(SlamGen2StatusTest, textsKeepTableOrderWithinAModule) {
  // 0x108 sets mcuUpgrade and mx8TempLow. The second expected text is written with byte escapes;
  // the last escape ends at the L because that is no hex digit, whereas a following A to F would
  // be read into it.
  const SlamGen2Status status = decodeGen2(codes({{"code_mcu", 0x8 | 0x100}}));
  EXPECT_EQ(status.errors(),
            (QStringList{"Motor: Upgrading", QString::fromUtf8("Motor\xEF\xBC\x9ALow temp")}));
}

TEST(SlamGen2StatusTest, modulesConcatenateFromCommandToCamera) {
  // Codes are listed from camera to command, the reverse of the expected texts, and QJsonObject
  // sorts its keys by name. The order can therefore come only from errors().
  const SlamGen2Status status = decodeGen2(codes({{"code_camera", 0x1},
                                                  {"code_lidar", 0x1},
                                                  {"code_time_sync", 0x1},
                                                  {"code_raster", 0x1},
                                                  {"code_imu", 0x1},
                                                  {"code_i2000", 0x1},
                                                  {"code_fpga", 0x1},
                                                  {"code_mcu", 0x1},
                                                  {"code_command", 0x1}}));
  EXPECT_EQ(status.errors(),
            (QStringList{"Wi-Fi is disconnected", "Motor: offline", "Logic: Error load file",
                         "IMU(H): Data error", "IMU(L): Data error", "Raster: Data error",
                         "Time: Not sync", "Lidar: Disconnected", "Optical Cam: Error pipeline"}));
}

TEST(SlamGen2StatusTest, theConstructorTakesCodesInItsOwnOrder) {
  // The nine parameters are plain numbers, so swapped arguments would compile. Distinct values
  // show where each lands: the order is camera, common, fpga, i2000, imu, lidar, mcu, raster, time
  // sync, not that of codeKeys.
  const SlamGen2Status status(1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_EQ(status.codeCamera().code(), 1u);
  EXPECT_EQ(status.codeCommon().code(), 2u);
  EXPECT_EQ(status.codeFpga().code(), 3u);
  EXPECT_EQ(status.codeI2000().code(), 4u);
  EXPECT_EQ(status.codeImu().code(), 5u);
  EXPECT_EQ(status.codeLidar().code(), 6u);
  EXPECT_EQ(status.codeMcu().code(), 7u);
  EXPECT_EQ(status.codeRaster().code(), 8u);
  EXPECT_EQ(status.codeTimeSync().code(), 9u);
}

TEST(SlamGen2StatusTest, aColourCameraFaultIsACameraError) {
  // 0x10000 is the first colour camera bit, and the optical camera bits, 0x1 to 0x20, are all
  // clear, so the check can't be limited to the low bits.
  const SlamGen2Status status = decodeGen2(codes({{"code_camera", 0x10000}}));
  EXPECT_TRUE(status.hasCameraError());
  EXPECT_EQ(status.getCameraErrors(), QStringList{"Color Cam: Error pipeline"});
}

// Pairs a getter with the one bit it reads. Getter names can differ from the table's: bit 0x1 of
// code_time_sync is the flag sync there and timeSyncComplete() here.
struct PropertyRow {
  const char* name;
  const char* module;
  quint64 mask;
  // std::function gives one type to getters that live on different module classes; each lambda
  // picks the module and the getter.
  std::function<bool(const SlamGen2Status&)> read;
};

class Gen2PropertyTest : public testing::TestWithParam<PropertyRow> {};

TEST_P(Gen2PropertyTest, readsItsOwnBitOnly) {
  const PropertyRow& row = GetParam();
  EXPECT_TRUE(row.read(decodeGen2(codes({{row.module, static_cast<qint64>(row.mask)}}))));
  // Sets every bit but the getter's own, so a getter that also accepted another bit would return
  // true. For shut, 0x10, the inverted mask is sent as -17, so negative codes must keep their bit
  // pattern.
  EXPECT_FALSE(row.read(decodeGen2(codes({{row.module, static_cast<qint64>(~row.mask)}}))));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Properties, Gen2PropertyTest, testing::Values(
    PropertyRow{"shut", "code_command", 0x10, [](const auto& s) { return s.codeCommon().shut(); }},
    PropertyRow{"ssdSpaceIsLow", "code_command", 0x100, [](const auto& s) { return s.codeCommon().ssdSpaceIsLow(); }},
    PropertyRow{"ssdSpaceIsFull", "code_command", 0x200, [](const auto& s) { return s.codeCommon().ssdSpaceIsFull(); }},
    PropertyRow{"rtcmTimeout", "code_command", 0x2000, [](const auto& s) { return s.codeCommon().rtcmTimeout(); }},
    PropertyRow{"nTripError", "code_command", 0x4000, [](const auto& s) { return s.codeCommon().nTripError(); }},
    PropertyRow{"dataReady", "code_command", 0x8000, [](const auto& s) { return s.codeCommon().dataReady(); }},
    PropertyRow{"timeSyncError", "code_fpga", 0x40, [](const auto& s) { return s.codeFpga().timeSyncError(); }},
    PropertyRow{"rtcConfig", "code_fpga", 0x400000, [](const auto& s) { return s.codeFpga().rtcConfig(); }},
    PropertyRow{"rtcError", "code_fpga", 0x800000, [](const auto& s) { return s.codeFpga().rtcError(); }},
    PropertyRow{"i2000Offline", "code_i2000", 0x20, [](const auto& s) { return s.codeI2000().offline(); }},
    PropertyRow{"pressure", "code_i2000", 0x400, [](const auto& s) { return s.codeI2000().pressure(); }},
    PropertyRow{"magnetic", "code_i2000", 0x800, [](const auto& s) { return s.codeI2000().magnetic(); }},
    PropertyRow{"timeSyncComplete", "code_time_sync", 0x1, [](const auto& s) { return s.codeTimeSync().timeSyncComplete(); }},
    PropertyRow{"systemSyncCorrect", "code_time_sync", 0x2, [](const auto& s) { return s.codeTimeSync().systemSyncCorrect(); }},
    PropertyRow{"timePpsNotUpdate", "code_time_sync", 0x4, [](const auto& s) { return s.codeTimeSync().timePpsNotUpdate(); }},
    PropertyRow{"timeRmcMissing", "code_time_sync", 0x8, [](const auto& s) { return s.codeTimeSync().timeRmcMissing(); }},
    PropertyRow{"isSendData", "code_lidar", 0x80, [](const auto& s) { return s.codeLidar().isSendData(); }},
    PropertyRow{"equVoltError", "code_lidar", 0x1000, [](const auto& s) { return s.codeLidar().equVoltError(); }},
    PropertyRow{"isUpgrading", "code_lidar", 0x10000, [](const auto& s) { return s.codeLidar().isUpgrading(); }},
    PropertyRow{"isUpgraded", "code_lidar", 0x20000, [](const auto& s) { return s.codeLidar().isUpgraded(); }},
    PropertyRow{"ppsError", "code_lidar", 0x40000, [](const auto& s) { return s.codeLidar().ppsError(); }},
    PropertyRow{"colorCamYuvShare", "code_camera", 0x80000, [](const auto& s) { return s.codeCamera().colorCamYuvShare(); }},
    PropertyRow{"colorCamSnap", "code_camera", 0x100000, [](const auto& s) { return s.codeCamera().colorCamSnap(); }},
    PropertyRow{"colorCamContinues", "code_camera", 0x200000, [](const auto& s) { return s.codeCamera().colorCamContinues(); }}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(SlamGen2StatusTest, theLidarGpsBitIsNoOtherLidarFlags) {
  // Collects the other lidar masks, which come to 0x7FFBF and leave a gap at 0x40 for the GPS bit.
  // A new lidar row that reused this bit would fail the check.
  quint64 others = 0;
  for (const Gen2FlagRow& row : gen2FlagRows) {
    if (QString(row.module) == "code_lidar" && QString(row.flag) != "gpsError") others |= row.mask;
  }
  EXPECT_EQ(CodeLidar::gpsErrorMask & others, 0u);
}

TEST(SlamGen2StatusTest, wideAndNegativeCodesAreDecodedIn64Bits) {
  // 4294967298 is 2^32 + 2: the high bit belongs to no flag and the 2 still raises uuid. -1 sets
  // all bits, so the six optical and six colour camera flags give 12 texts.
  const SlamGen2Status wide = decodeGen2(jsonObject(
      R"({"code_command": 4294967298, "code_mcu": 0, "code_fpga": 0, "code_i2000": 0,
          "code_imu": 0, "code_raster": 0, "code_time_sync": 0, "code_lidar": 0,
          "code_camera": -1})"));
  EXPECT_EQ(wide.codeCommon().errors(), QStringList{"Error fetch uuid"});
  EXPECT_EQ(wide.getCameraErrors().size(), 12);
}

class Gen2MissingTest : public testing::TestWithParam<const char*> {};

// An absent code is an error, not a zero, so a reply that lacks one can't pass as healthy.
TEST_P(Gen2MissingTest, lackingOneCodeFailsTheStatus) {
  QJsonObject object = codes();
  object.remove(GetParam());
  const auto status = SlamGen2Status::fromMap(object);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().code, RecordError::missingKey);
  EXPECT_TRUE(status.error().detail.contains(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EachKey, Gen2MissingTest, testing::ValuesIn(codeKeys));

TEST(SlamGen2StatusTest, aCodeOfAnotherTypeFailsTheStatus) {
  // Text, boolean, fraction and null. A default QJsonValue is null, not undefined, so insert keeps
  // the key and the null itself must be refused.
  for (const QJsonValue& bad : {QJsonValue("1"), QJsonValue(true), QJsonValue(0.5), QJsonValue()}) {
    QJsonObject object = codes();
    object.insert("code_fpga", bad);
    EXPECT_FALSE(SlamGen2Status::fromMap(object));
  }
}

TEST(SlamGen2StatusTest, textMapsAreBuiltInTheLanguageOfEachCall) {
  const SlamGen2Status status = decodeGen2(codes({{"code_raster", 0x2}}));
  // toMapError is keyed by flag name, with the display text as value.
  EXPECT_EQ(status.codeRaster().toMapError().value("dataRead"), "Raster: Error read data");
  // status was decoded before this call, so the new text below shows that errors() looks its texts
  // up afresh.
  Messages::install(std::make_shared<test::TableLookup>(std::map<QString, QString>{
      {"sorvikErrorRasterDataRead", QStringLiteral("光栅：读取数据错误")}}));
  EXPECT_EQ(status.errors(), QStringList{QStringLiteral("光栅：读取数据错误")});
  // Without this reset, later tests that expect the English texts would run against the table. The
  // checks above are non-fatal, so it is reached even when one fails.
  Messages::install(nullptr);
  EXPECT_EQ(status.errors(), QStringList{"Raster: Error read data"});
}

}  // namespace
}  // namespace veyrun

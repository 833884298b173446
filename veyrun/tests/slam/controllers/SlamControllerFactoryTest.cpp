/*
 * Pins down which controller class a scanner record is given and what building that controller
 * does to the device list in the preferences. The tests build from a bare record or through the
 * fixture's makePellar, then read the stored list back by serial number. Building alone sends the
 * scanner nothing, which the two class tests check on the emulator's request list. The last test
 * connects a controller, so there the emulator's answers flow through the controller into its
 * stored entry.
 */
#include "slam/controllers/SlamControllerFactory.h"

#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/SlamSeries2nd.h"

namespace veyrun {
namespace {

using test::ControllerFixture;

class SlamControllerFactoryTest : public ControllerFixture {
 protected:
  // Gives the first entry with this serial, or an empty object when there is none. The values of
  // an empty object are undefined, so a missing entry fails the id and counter comparisons in the
  // tests.
  static QJsonObject entryOf(const QJsonArray& list, const QString& sn) {
    for (const auto& value : list) {
      if (value.toObject().value("sn") == sn) return value.toObject();
    }
    return {};
  }
};

TEST_F(SlamControllerFactoryTest, firstGenerationAndUnknownRecordsGetAPellarController) {
  struct Row {
    std::optional<QString> sn;
    std::optional<QString> ssid;
  };
  // The rows are a first-generation serial without a Wi-Fi name, a serial and Wi-Fi name that
  // match no model, and a record with neither. The last two show that the Pellar controller is the
  // fallback.
  for (const Row& row : {Row{"PELLAR220400089", {}}, Row{"XYZ", "office"}, Row{{}, {}}}) {
    BaseSlamDevice record;
    record.sn = row.sn;
    record.ssid = row.ssid;
    auto device = SlamControllerFactory::createController(record, context);
    ASSERT_NE(dynamic_cast<PellarController*>(device.get()), nullptr)
        << row.sn.value_or("none").toStdString();
    EXPECT_EQ(device->deviceType(), SlamDeviceType::pellar);
    EXPECT_EQ(device->connectState(), SlamConnectErrorState::disconnected);
  }
  EXPECT_TRUE(emulator.requests().empty());
}

TEST_F(SlamControllerFactoryTest, secondGenerationRecordsGetNoFirstGenerationController) {
  struct Row {
    const char* sn;
    SlamDeviceType type;
  };
  // The model name counts inside the serial too, not just at its start: xxTORMUND5 still gives a
  // tormund.
  for (const Row row :
       {Row{"SORVIK123456", SlamDeviceType::sorvik}, Row{"xxTORMUND5", SlamDeviceType::tormund},
        Row{"QUILLON2204001", SlamDeviceType::quillon}}) {
    BaseSlamDevice record;
    record.sn = QString::fromLatin1(row.sn);
    auto device = SlamControllerFactory::createController(record, context);
    ASSERT_NE(dynamic_cast<SlamSeries2nd*>(device.get()), nullptr) << row.sn;
    EXPECT_EQ(dynamic_cast<PellarController*>(device.get()), nullptr) << row.sn;
    EXPECT_EQ(device->deviceType(), row.type) << row.sn;
    // Building is enough to put the scanner in the stored list, under the controller's own id.
    EXPECT_EQ(entryOf(storedList(), QString::fromLatin1(row.sn)).value("id"), device->id());
  }
  EXPECT_TRUE(emulator.requests().empty());
}

TEST_F(SlamControllerFactoryTest, everyBuiltControllerHasRunItsDisconnectedStep) {
  auto device = makePellar(withSerial());
  // The stream already holds a value though no scanner has answered: a null status, not an absent
  // one.
  EXPECT_TRUE(device->statusStream().hasValue());
  EXPECT_EQ(device->status(), nullptr);
  const QJsonObject entry = entryOf(storedList(), QString::fromLatin1(serial));
  EXPECT_EQ(entry.value("id").toString(), device->id());
  EXPECT_EQ(entry.value("device_type"), "PELLAR");
  EXPECT_EQ(entry.value("isUploaded"), false);
  EXPECT_NE(device->id(), device->tag());
  EXPECT_TRUE(appLog().join('\n').contains("缓存设备信息"));
}

TEST_F(SlamControllerFactoryTest, aNewControllerKeepsStoredValuesItDoesNotKnowYet) {
  // The middle entry has the serial built below; its neighbours must come through unchanged.
  const QJsonArray stored{
      QJsonObject{{"sn", "PELLAR220400001"}, {"id", "a"}, {"isUploaded", true}},
      QJsonObject{{"sn", QString::fromLatin1(serial)},
                  {"id", "old"},
                  {"isUploaded", true},
                  {"pellar_current_x8", QJsonArray{"L1", "L2"}},
                  {"work_time", 99},
                  {"pellar_firmware_version", 1464}},
      QJsonObject{{"sn", "PELLAR220400002"}, {"id", "b"}, {"isUploaded", true}}};
  prefs.setText(DeviceInfoList::key, QJsonDocument(stored).toJson(QJsonDocument::Compact));
  // The store builds one controller per stored scanner in one pass.
  auto device = makePellar(withSerial());
  auto another = makePellar(withSerial("PELLAR220400003"));

  const QJsonArray list = storedList();
  // Three stored entries and one new serial make four: the known serial is updated in place at
  // index 1, the new one goes to the end.
  ASSERT_EQ(list.size(), 4);
  EXPECT_EQ(list[0].toObject(), stored[0].toObject());
  EXPECT_EQ(list[2].toObject(), stored[2].toObject());
  const QJsonObject entry = list[1].toObject();
  EXPECT_EQ(entry.value("sn"), QString::fromLatin1(serial));
  EXPECT_EQ(entry.value("id").toString(), device->id());
  // The upload mark is cleared along with the id change, while the codes, hours and version stay.
  EXPECT_EQ(entry.value("isUploaded"), false);
  EXPECT_EQ(entry.value("pellar_current_x8"), QJsonArray({"L1", "L2"}));
  EXPECT_EQ(entry.value("work_time"), 99);
  EXPECT_EQ(entry.value("pellar_firmware_version"), 1464);
  EXPECT_EQ(list[3].toObject().value("id").toString(), another->id());
}

TEST_F(SlamControllerFactoryTest, savedStatusCarriesCodesCountersVersionAndPosition) {
  LocationPosition here;
  here.latitude = 31.25;
  here.longitude = 121.5;
  position = here;
  auto device = makePellar(withSerial());
  device->setConnectState(SlamConnectErrorState::connected);
  // The error status arrives asynchronously after the connection, so the save waits for it.
  ASSERT_TRUE(test::waitUntil([&] { return device->errorStatus() != nullptr; }));
  test::await(device->saveDeviceStatus());
  const QJsonObject entry = entryOf(storedList(), QString::fromLatin1(serial));
  EXPECT_EQ(entry.value("pellar_current_x8"), QJsonArray({"L1", "L2"}));
  EXPECT_EQ(entry.value("pellar_current_1126"), "RV1");
  EXPECT_EQ(entry.value("pellar_current_mcu"), QJsonArray({"M1", "M2", "M3"}));
  EXPECT_EQ(entry.value("work_time"), 36000);
  EXPECT_EQ(entry.value("work_turn"), 1200);
  EXPECT_EQ(entry.value("pellar_firmware_version"), 1464);
  EXPECT_EQ(entry.value("latitude"), 31.25);
  EXPECT_EQ(entry.value("longitude"), 121.5);

  // A disconnection forgets the counters but the stored entry keeps them.
  device->setConnectState(SlamConnectErrorState::disconnected);
  EXPECT_FALSE(device->takeCareInfo().has_value());
  EXPECT_EQ(entryOf(storedList(), QString::fromLatin1(serial)).value("work_time"), 36000);
  EXPECT_EQ(device->status(), nullptr);
  // Unlike the status and the counters, the version outlives the disconnection.
  EXPECT_EQ(device->version(), 1464);
}

}  // namespace
}  // namespace veyrun

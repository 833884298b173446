/*
 * Exercises the device table through a DatabaseHelper: saving, finding, updating and deleting
 * rows, and when listeners hear about it. The fixture initialises the helper and subscribes a
 * counter, which the tests compare before and after the event loop turns. Save and delete notify
 * later, from the event loop, while an update by key has notified by the time its result is there.
 */
#include "common/database/DatabaseHelper.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// Derives the other texts from the serial, so SN1 has the password pw-SN1 that a later check looks
// for.
QVariantMap device(const QString& sn, const QString& name = "Scanner") {
  return {{"ssid", "VEYRUN_" + sn}, {"password", "pw-" + sn}, {"sn", sn}, {"name", name}};
}

class DatabaseHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without a database.
    ASSERT_TRUE(test::await(helper.initDb()));
    subscription = helper.addListener([this] { ++notified; });
  }
  // Takes the result without checking it, so use it where the read has to succeed.
  QList<QVariantMap> all() { return *test::await(helper.findAllDevice()); }

  DatabaseHelper helper;
  // Declared after the helper, so it is destroyed first.
  Subscription subscription;
  int notified = 0;
};

TEST_F(DatabaseHelperTest, tablesAreCreatedWithTheExactStatements) {
  EXPECT_EQ(DatabaseHelper::createStatements(),
            (QStringList{"CREATE TABLE Device( id INTEGER PRIMARY KEY, ssid TEXT, sn TEXT, "
                         "password TEXT, name TEXT)",
                         "CREATE TABLE Project( id INTEGER PRIMARY KEY, name TEXT, sortieId TEXT, "
                         "projectId TEXT, deviceSn TEXT, createdAt TEXT, updatedAt TEXT, lng TEXT, "
                         "lat TEXT, size INTEGER, workLocation TEXT, workTime TEXT, workDistance "
                         "TEXT, workWidth TEXT, workDuration TEXT, bitMap TEXT)"}));
  EXPECT_EQ(DatabaseHelper::deviceColumnNames(),
            (QStringList{"id", "ssid", "sn", "password", "name"}));
  EXPECT_TRUE(all().isEmpty());
  DatabaseHelper restarted;
  EXPECT_TRUE(test::await(restarted.findAllDevice())->isEmpty()) << "empty after every start";
}

TEST_F(DatabaseHelperTest, saveInsertsThenUpdatesAndNotifiesAfterTheCurrentTask) {
  auto id = test::await(helper.saveDevice(device("SN1")));
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, 1);
  EXPECT_EQ(notified, 0) << "not before the event loop turns";
  ASSERT_TRUE(test::waitUntil([&] { return notified == 1; }));
  EXPECT_EQ(*test::await(helper.saveDevice(device("SN2"))), 2);
  // The serial is already stored, so this updates row 1 and keeps its id; with the two inserts it
  // makes three notifications.
  auto updated = test::await(helper.saveDevice(device("SN1", "Renamed")));
  ASSERT_TRUE(updated);
  EXPECT_EQ(*updated, 1);
  ASSERT_TRUE(test::waitUntil([&] { return notified == 3; }));
  const auto rows = all();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].value("name"), "Renamed");
  EXPECT_EQ(rows[0].value("id"), qint64(1));
  // QVariantMap sorts its keys, so this is not the column order.
  EXPECT_EQ(rows[0].keys(), (QStringList{"id", "name", "password", "sn", "ssid"}));
}

TEST_F(DatabaseHelperTest, findDeviceGivesOnlyTheSerialNumber) {
  ASSERT_TRUE(test::await(helper.saveDevice(device("SN1"))));
  auto found = test::await(helper.findDevice("SN1"));
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1);
  EXPECT_EQ(found->front(), (QVariantMap{{"sn", "SN1"}}));
  EXPECT_TRUE(test::await(helper.findDevice("nope"))->isEmpty());
  auto full = test::await(helper.findDeviceByKeyValueToAll("SN1"));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->front().value("password"), "pw-SN1");
}

TEST_F(DatabaseHelperTest, deleteOfAnUnknownSerialReturnsZeroAndStillNotifies) {
  auto removed = test::await(helper.deleteDeviceBySn("unknown"));
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, 0);
  EXPECT_EQ(notified, 0);
  ASSERT_TRUE(test::waitUntil([&] { return notified == 1; }));
  ASSERT_TRUE(test::await(helper.saveDevice(device("SN1"))));
  EXPECT_EQ(*test::await(helper.deleteDeviceBySn("SN1")), 1);
}

TEST_F(DatabaseHelperTest, updateByKeyNotifiesBeforeReturningAndSetsNull) {
  ASSERT_TRUE(test::await(helper.saveDevice(device("SN1"))));
  // Lets the save's notification arrive first, so the count of 2 below can come from the update
  // alone.
  ASSERT_TRUE(test::waitUntil([&] { return notified == 1; }));
  auto count = test::await(helper.updateDeviceByKeyValue("SN1", "name", "Field unit"));
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, 1);
  EXPECT_EQ(notified, 2);
  ASSERT_TRUE(test::await(helper.updateDeviceByKeyValue("SN1", "password", std::nullopt)));
  EXPECT_TRUE(all().front().value("password").isNull());
  EXPECT_EQ(all().front().value("name"), "Field unit");
}

QStringList& debugLines() {
  // Static because a Qt message handler is a plain function and can't capture a list.
  static QStringList lines;
  return lines;
}

void keepDebugLine(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (QString::fromLatin1(context.category) == "veyrun.common.database.device") {
    debugLines() << message;
  }
}

TEST_F(DatabaseHelperTest, debugLineNamesTheChangeButNeverThePassword) {
  // Saved before the handler is installed, so lines from the save are not collected.
  ASSERT_TRUE(test::await(helper.saveDevice(device("SN1"))));
  QLoggingCategory::setFilterRules("veyrun.common.database.device.debug=true");
  debugLines().clear();
  // No fatal assertion may stand before the handler is restored below, since leaving early would
  // keep it installed for later tests.
  const QtMessageHandler previous = qInstallMessageHandler(keepDebugLine);
  (void)test::await(helper.updateDeviceByKeyValue("SN1", "name", "Unit 7"));
  (void)test::await(helper.updateDeviceByKeyValue("SN1", "password", "wifi-secret-9"));
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules({});
  // Each line has the serial, column, value and row count; the password's value is replaced by
  // stars.
  EXPECT_EQ(debugLines(), (QStringList{"updateDeviceByKeyValue:SN1 name, Unit 7 1",
                                       "updateDeviceByKeyValue:SN1 password, *** 1"}));
}

// WithParamInterface rather than TestWithParam, because the base fixture already derives from
// ::testing::Test.
class DatabaseHelperBadKeyTest : public DatabaseHelperTest,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(DatabaseHelperBadKeyTest, isRejectedAndChangesNothing) {
  ASSERT_TRUE(test::await(helper.saveDevice(device("SN1"))));
  ASSERT_TRUE(test::waitUntil([&] { return notified == 1; }));
  const auto before = all();
  auto count = test::await(helper.updateDeviceByKeyValue("SN1", GetParam(), "x"));
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().code, StoreCode::invalidQuery);
  EXPECT_EQ(all(), before);
  // Gives a wrongly queued notification the chance to arrive before the count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(notified, 1);
}

// id is a real column but may not be changed here, Name differs in case, and bitMap belongs to the
// Project table.
INSTANTIATE_TEST_SUITE_P(Keys, DatabaseHelperBadKeyTest,
                         ::testing::Values("id", "", "name; DROP TABLE Device", "Name", "bitMap"));

}  // namespace
}  // namespace veyrun

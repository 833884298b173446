/*
 * Exercises the device store over a real database table and over a scripted one, and compares the
 * list it publishes, the controllers it pools by serial number and the rows left in the database.
 * A store starts a load in its constructor, so a test either waits for that load or takes a store
 * from makeStore, which awaits one more reload. Controllers come from a maker callback, which lets
 * a test count the requests for them or refuse to build one. Identity of the controller pointers,
 * not equality of their fields, shows whether a reload kept a controller.
 */
#include "slam/controllers/SlamDeviceStore.h"

#include <QSignalSpy>

#include "common/database/DatabaseDeviceTable.h"
#include "common/database/DatabaseHelper.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/ControllerFixture.h"

namespace veyrun {
namespace {

using test::await;
using test::ControllerFixture;
using test::waitUntil;

struct SilentCloud : CloudHttpClient {
  QCoro::Task<CloudReply> post(QString, QVariantMap) override {
    ++posts;
    co_return CloudReply{};
  }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
  int posts = 0;
};

// A table whose rows and failures the test sets: what the real table cannot hold.
struct ScriptedTable : DeviceTable {
  // Both fields are read at the call, so a test changes the outcome of the next reload by setting
  // them between two reloads.
  QCoro::Task<StoreResult<QList<QVariantMap>>> findAllDevice() override {
    if (unreadable) co_return failure(StoreCode::unavailable, QStringLiteral("scripted"));
    // A copy: QCoro moves from whatever co_return names, members too.
    co_return QList<QVariantMap>(rows);
  }
  // The remaining operations are inert: a write reports success but leaves rows as it is, and no
  // listener is kept, so edits to rows are seen only by the next findAllDevice.
  QCoro::Task<StoreResult<QList<QVariantMap>>> findDevice(QString) override { co_return {}; }
  QCoro::Task<StoreResult<qint64>> saveDevice(QVariantMap) override { co_return 0; }
  QCoro::Task<StoreResult<qint64>> deleteDeviceBySn(QString) override { co_return 0; }
  QCoro::Task<StoreResult<qint64>> updateDeviceByKeyValue(QString, QString,
                                                          std::optional<QString>) override {
    co_return 0;
  }
  Subscription addListener(std::function<void()>) override { return {}; }

  QList<QVariantMap> rows;
  bool unreadable = false;
};

// QVariant parameters instead of QString let a column hold null, a number or a bool: row(42) gives
// a numeric serial with the default SSID and a null name and password.
QVariantMap row(const QVariant& sn, const QVariant& ssid = QStringLiteral("PELLAR_0089"),
                const QVariant& name = QVariant(), const QVariant& password = QVariant()) {
  return {{"sn", sn}, {"ssid", ssid}, {"name", name}, {"password", password}};
}

class SlamDeviceStoreTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    ASSERT_TRUE(await(database.initDb()).has_value());
  }

  // Writes behind the store's back: a store already built shows the row only after its next
  // reload. The assertion leaves this helper alone, not the calling test.
  void storeRow(const QVariantMap& values) {
    ASSERT_TRUE(await(database.saveDevice(values)).has_value());
  }
  // A store whose first reload has ended.
  std::unique_ptr<SlamDeviceStore> makeStore(DeviceTable& on,
                                             SlamDeviceStore::ControllerMaker maker) {
    // With the constructor's load and the awaited one, the table has been read twice on return;
    // call counts in the tests start from there. EXPECT is used since a function that returns a
    // value cannot contain ASSERT.
    auto store = std::make_unique<SlamDeviceStore>(on, std::move(maker), uploader);
    EXPECT_TRUE(await(store->updateDeviceList()).has_value());
    return store;
  }
  std::unique_ptr<SlamDeviceStore> makeStore() { return makeStore(table, factory); }
  static QStringList serials(const SlamDeviceList& list) {
    QStringList all;
    for (const auto& device : list) all << device->sn.value_or("none");
    return all;
  }
  // Reads the database and not the store, so it proves what was persisted. An empty map means that
  // no row has the serial.
  QVariantMap storedRow(const QString& sn) {
    const auto rows = await(database.findAllDevice());
    for (const QVariantMap& each : rows.value()) {
      if (each.value("sn") == sn) return each;
    }
    return {};
  }

  // Declaration order matters: the table is built on the database and the uploader on the cloud,
  // and members are destroyed in reverse.
  DatabaseHelper database;
  DatabaseDeviceTable table{database};
  SilentCloud cloud;
  DeviceInfoUploader uploader{infoList, cloud};
  SlamDeviceStore::ControllerMaker factory = [this](const BaseSlamDevice& record) {
    return SlamControllerFactory::createController(record, context);
  };
};

TEST_F(SlamDeviceStoreTest, loadsOneControllerPerRowInTableOrderAndKeepsItAcrossReloads) {
  // Stored as 3, 1, 2, so a list sorted by serial number would fail the comparison below.
  storeRow(row("PELLAR220400003", "PELLAR_0003", "", "secret-3"));
  storeRow(row("PELLAR220400001", "PELLAR_0001", "Lab", QVariant()));
  storeRow(row("PELLAR220400002", "PELLAR_0002", QVariant(), "secret-2"));

  SlamDeviceStore store(table, factory, uploader);
  ASSERT_TRUE(waitUntil([&] { return store.deviceList().size() == 3; }));
  const SlamDeviceList first = store.deviceList();
  EXPECT_EQ(serials(first), QStringList({"PELLAR220400003", "PELLAR220400001", "PELLAR220400002"}));
  // The row's fields as they stand: an empty or absent name does not take the SSID.
  EXPECT_EQ(first[0]->name, QString(""));
  EXPECT_EQ(first[0]->password, QString("secret-3"));
  EXPECT_EQ(first[1]->name, QString("Lab"));
  EXPECT_EQ(first[1]->password, std::nullopt);
  EXPECT_EQ(first[2]->name, std::nullopt);

  QSignalSpy reloads(&store, &SlamDeviceStore::deviceListChanged);
  ASSERT_TRUE(await(store.updateDeviceList()).has_value());
  ASSERT_TRUE(await(store.updateDeviceList()).has_value());
  EXPECT_EQ(reloads.size(), 2);
  // The lists hold pointers, so equality means the same three controller objects after two more
  // reloads.
  EXPECT_EQ(store.deviceList(), first);
  EXPECT_EQ(store.findDeviceBySn("PELLAR220400001"), first[1]);
  // One digit short: a lookup by prefix would wrongly find a device. The SSID in lower case below
  // must not match either.
  EXPECT_EQ(store.findDeviceBySn("PELLAR22040000"), nullptr);
  EXPECT_EQ(store.findDeviceBySsid("PELLAR_0002"), first[2]);
  EXPECT_EQ(store.findDeviceBySsid("pellar_0002"), nullptr);
}

TEST_F(SlamDeviceStoreTest, makesAControllerOnlyForSerialsItHasNotPooled) {
  storeRow(row("SORVIK1234567", "SORVIK_4567"));
  storeRow(row("TORMUND1234567", "TORMUND_4567"));
  storeRow(row("QUILLON1234567", "QUILLON_4567"));
  QStringList asked;
  // Any model: the store only pools what the maker builds; none means no controller.
  auto maker = [&](const BaseSlamDevice& record) -> std::unique_ptr<SlamDevice> {
    asked << record.sn.value_or("none");
    if (record.sn->startsWith("QUILLON")) return nullptr;
    return std::make_unique<PellarController>(record, context);
  };
  auto store = makeStore(table, maker);
  storeRow(row("SORVIK7654321", "SORVIK_4321"));
  ASSERT_TRUE(await(store->updateDeviceList()).has_value());
  ASSERT_TRUE(await(store->updateDeviceList()).has_value());

  EXPECT_EQ(serials(store->deviceList()),
            QStringList({"SORVIK1234567", "TORMUND1234567", "SORVIK7654321"}));
  // The quillon is asked for again at each reload: it never entered the pool.
  EXPECT_EQ(asked.count("SORVIK1234567"), 1);
  EXPECT_EQ(asked.count("TORMUND1234567"), 1);
  EXPECT_EQ(asked.count("SORVIK7654321"), 1);
  // Four loads: the constructor's, the one makeStore awaits and the two above. Storing the row in
  // between started none.
  EXPECT_EQ(asked.count("QUILLON1234567"), 4);
}

TEST_F(SlamDeviceStoreTest, skipsRowsWithoutATextSerialAndLoadsTheOthers) {
  ScriptedTable scripted;
  // Five rows, one good: null, a number, no key at all and a bool are the four that must be
  // skipped, each with one log line.
  scripted.rows = {row(QVariant()), row(42), QVariantMap{{"ssid", "PELLAR_0001"}},
                   row("PELLAR220400001"), row(QVariant(true))};
  // Only the load the constructor starts: one line per skipped row.
  SlamDeviceStore store(scripted, factory, uploader);
  ASSERT_TRUE(waitUntil([&] { return !store.deviceList().isEmpty(); }));
  EXPECT_EQ(serials(store.deviceList()), QStringList({"PELLAR220400001"}));
  // Log lines may come after the list has filled, so wait for the count and only then compare it
  // exactly; a fifth line would fail.
  ASSERT_TRUE(waitUntil([&] {
    return appLog().filter("without a text serial number").size() >= 4;
  })) << appLog().join('\n').toStdString();
  EXPECT_EQ(appLog().filter("without a text serial number").size(), 4);

  // The real table: a row stored without a serial number.
  storeRow(row(QVariant(), "PELLAR_0002"));
  storeRow(row("PELLAR220400002"));
  auto real = makeStore();
  EXPECT_EQ(serials(real->deviceList()), QStringList({"PELLAR220400002"}));
}

TEST_F(SlamDeviceStoreTest, anUnreadableTableEmptiesTheListWithoutNotifying) {
  ScriptedTable scripted;
  scripted.rows = {row("PELLAR220400001")};
  auto store = makeStore(scripted, factory);
  ASSERT_EQ(store->deviceList().size(), 1);
  QSignalSpy reloads(store.get(), &SlamDeviceStore::deviceListChanged);
  scripted.unreadable = true;

  const auto reloaded = await(store->updateDeviceList());
  ASSERT_FALSE(reloaded.has_value());
  EXPECT_EQ(reloaded.error().code, DeviceStoreError::tableFailed);
  EXPECT_TRUE(store->deviceList().isEmpty());
  EXPECT_EQ(reloads.size(), 0);
  EXPECT_EQ(await(store->findAll()), std::nullopt);
  // The pool outlives a failed read: the next good reload gives the same controller back.
  const SlamDevicePtr pooled = store->findDeviceBySn("PELLAR220400001");
  scripted.unreadable = false;
  ASSERT_TRUE(await(store->updateDeviceList()).has_value());
  // value(0) gives a null pointer for an empty list, so a missing device fails the comparison
  // instead of reading out of range.
  EXPECT_EQ(store->deviceList().value(0), pooled);
}

TEST_F(SlamDeviceStoreTest, aDeviceDeletedAndAddedAgainGetsANewController) {
  auto store = makeStore();
  const BaseSlamDevice record = withSerial();
  EXPECT_FALSE(await(store->existDeviceBySn(record.sn.value())).value());
  ASSERT_TRUE(await(store->saveDevice(record)).has_value());
  const SlamDevicePtr first = store->findDeviceBySn(record.sn.value());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(store->deviceList(), SlamDeviceList{first});
  EXPECT_TRUE(await(store->existDeviceBySn(record.sn.value())).value());

  ASSERT_TRUE(await(store->deleteDeviceBySn(record.sn.value())).has_value());
  EXPECT_TRUE(store->deviceList().isEmpty());
  EXPECT_EQ(store->findDeviceBySn(record.sn.value()), nullptr);
  EXPECT_FALSE(await(store->existDeviceBySn(record.sn.value())).value());
  // A holder of the deleted controller still has a live object.
  EXPECT_EQ(first->sn, record.sn);

  ASSERT_TRUE(await(store->saveDevice(record)).has_value());
  const SlamDevicePtr second = store->findDeviceBySn(record.sn.value());
  ASSERT_NE(second, nullptr);
  // The old controller is still held here, so the new one cannot reuse its address and the pointer
  // comparison means something.
  EXPECT_NE(second, first);
  EXPECT_NE(second->id(), first->id());
  EXPECT_NE(second->tag(), first->tag());
}

TEST_F(SlamDeviceStoreTest, savingAStoredSerialUpdatesItsRowAndKeepsItsController) {
  auto store = makeStore();
  BaseSlamDevice record = withSerial();
  ASSERT_TRUE(await(store->saveDevice(record)).has_value());
  const SlamDevicePtr pooled = store->findDeviceBySn(record.sn.value());
  record.password = QStringLiteral("new-secret");
  ASSERT_TRUE(await(store->saveDevice(record)).has_value());

  EXPECT_EQ(store->deviceList(), SlamDeviceList{pooled});
  EXPECT_EQ(storedRow(record.sn.value()).value("password"), "new-secret");
  const auto rows = await(store->findAll());
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->size(), 1);

  BaseSlamDevice anonymous;
  const auto refused = await(store->saveDevice(anonymous));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, DeviceStoreError::noSerial);
}

TEST_F(SlamDeviceStoreTest, updateInfoSetsTheColumnAndTheRecordFieldsOfItsKey) {
  // deviceChanges tells whether the controller's own record follows the row; the serial is the one
  // key where only the row changes.
  struct Case {
    const char* key;
    std::optional<QString> value;
    bool deviceChanges;
  };
  const Case cases[] = {
      {"name", QStringLiteral("Site A"), true},
      {"name", std::nullopt, true},
      {"ssid", QStringLiteral("PELLAR_9999"), true},
      {"password", QStringLiteral("changed"), true},
      {"sn", QStringLiteral("PELLAR220400077"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto store = makeStore();
    ASSERT_TRUE(await(store->saveDevice(withSerial())).has_value());
    const SlamDevicePtr device = store->findDeviceBySn(QString::fromLatin1(serial));
    const QJsonValue before = device->toMap().value(c.key);

    ASSERT_TRUE(await(store->updateInfo(device, c.key, c.value)).has_value());
    // After a change of sn the row is found only under the new serial.
    const QString rowSn = c.key == QLatin1String("sn") ? *c.value : QString::fromLatin1(serial);
    const QVariantMap stored = storedRow(rowSn);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.value(c.key).toString(), c.value.value_or(QString()));
    // toString gives an empty string for NULL too, so nullness is compared separately.
    EXPECT_EQ(stored.value(c.key).isNull(), !c.value.has_value());
    const QJsonValue now = device->toMap().value(c.key);
    if (c.deviceChanges) {
      EXPECT_EQ(now, c.value ? QJsonValue(*c.value) : QJsonValue(QJsonValue::Null));
    } else {
      EXPECT_EQ(now, before);
    }
    // The database outlives the loop turn, so the row is removed under its present serial to give
    // the next case an empty table.
    ASSERT_TRUE(await(store->deleteDeviceBySn(rowSn)).has_value());
  }
}

TEST_F(SlamDeviceStoreTest, updateInfoRefusesKeysThatAreNotTheRecordsColumns) {
  auto store = makeStore();
  ASSERT_TRUE(await(store->saveDevice(withSerial())).has_value());
  const SlamDevicePtr device = store->findDeviceBySn(QString::fromLatin1(serial));
  const QVariantMap before = storedRow(QString::fromLatin1(serial));
  // Among the keys are names outside the allowed columns, an SQL fragment that would set a second
  // column if pasted into an UPDATE statement, and a column name in the wrong letter case.
  for (const char* key : {"id", "state", "name = 'x', sn", "NAME", ""}) {
    const auto refused = await(store->updateInfo(device, key, QStringLiteral("x")));
    ASSERT_FALSE(refused.has_value()) << key;
    EXPECT_EQ(refused.error().code, DeviceStoreError::keyNotAllowed) << key;
  }
  EXPECT_EQ(storedRow(QString::fromLatin1(serial)), before);
  const auto noDevice = await(store->updateInfo(nullptr, "name", QStringLiteral("x")));
  ASSERT_FALSE(noDevice.has_value());
  EXPECT_EQ(noDevice.error().code, DeviceStoreError::noSerial);
}

TEST_F(SlamDeviceStoreTest, rowPasswordsNeverReachTheLog) {
  ScriptedTable scripted;
  // Two ways into the log: a row skipped for its numeric serial and a row for which the maker
  // returns nothing.
  scripted.rows = {row(42, "PELLAR_0001", "n", "pw-in-bad-row"),
                   row("QUILLON1", "QUILLON_1", "n", "pw-in-unbuilt-row")};
  auto store = makeStore(scripted, [](const BaseSlamDevice&) { return nullptr; });
  // Both lines must be there first, or the check for absent passwords would pass on an empty log.
  ASSERT_TRUE(waitUntil([&] {
    return !appLog().filter("PELLAR_0001").isEmpty() && !appLog().filter("QUILLON_1").isEmpty();
  }));
  const QString log = appLog().join('\n');
  EXPECT_FALSE(log.contains("pw-in")) << log.toStdString();
  // The mask shows that the password column was logged in hidden form, not just left out.
  EXPECT_TRUE(log.contains("***"));
}

}  // namespace
}  // namespace veyrun

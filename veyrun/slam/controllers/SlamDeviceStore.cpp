/*
 * Keeps the list of scanners in step with the device table and hands out shared controllers from a
 * pool keyed by serial number. A reload reads the rows under a lock, turns each into a pooled or
 * new controller, swaps the list in and signals it. Saving and deleting change the table first and
 * then run that same reload, while setting a single column patches the device directly. Coroutines
 * that use the store after an await hold a weak reference to its alive flag and stop once it has
 * expired.
 */
#include "slam/controllers/SlamDeviceStore.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <QStringList>

#include "common/database/DeviceTable.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

// The QtInfoMsg threshold leaves debug output off by default, so the row dump in updateDeviceList
// appears only when the category is enabled.
Q_LOGGING_CATEGORY(lcDeviceStore, "veyrun.slam.devicestore", QtInfoMsg)

const QString slamDeviceStoreTag = QStringLiteral("SlamDeviceStore");

// A function-local static is built on first use, so it does not depend on the initialization order
// of other globals.
std::unique_ptr<SlamDeviceStore>& installed() {
  static std::unique_ptr<SlamDeviceStore> store;
  return store;
}

const QSet<QString>& settableKeys() {
  static const QSet<QString> keys{QStringLiteral("name"), QStringLiteral("ssid"),
                                  QStringLiteral("password"), QStringLiteral("sn")};
  return keys;
}

// Keeps null apart from empty: a null column gives none, an empty text stays a present, empty
// string.
std::optional<QString> textOf(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return std::nullopt;
  return value.toString();
}

// A row for the console: the access-point password never leaves the table.
QString maskedRow(const QVariantMap& row) {
  QStringList parts;
  for (auto it = row.cbegin(); it != row.cend(); ++it) {
    // Only a present password is masked; a null one prints as "null", so the log still tells
    // whether one is stored.
    const bool hidden = it.key() == QLatin1String("password") && textOf(it.value());
    const QString shown =
        hidden ? QStringLiteral("***") : textOf(it.value()).value_or(QStringLiteral("null"));
    parts << it.key() + QStringLiteral(": ") + shown;
  }
  return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The reverse of textOf: a field without a value becomes a null variant, not an empty text. The
// keys are the table's column names.
QVariantMap rowOf(const BaseSlamDevice& device) {
  const auto value = [](const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
  };
  return {{QStringLiteral("ssid"), value(device.ssid)},
          {QStringLiteral("password"), value(device.password)},
          {QStringLiteral("sn"), value(device.sn)},
          {QStringLiteral("name"), value(device.name)}};
}

Error<DeviceStoreError> tableError(const Error<StoreCode>& error) {
  return {DeviceStoreError::tableFailed, error.detail};
}

}  // namespace

SlamDeviceStore::SlamDeviceStore(DeviceTable& table, ControllerMaker makeController,
                                 DeviceInfoUploader& uploader, QObject* parent)
    : QObject(parent), table(table), makeController(std::move(makeController)), uploader(uploader) {
  // The store is passed as an argument rather than captured: the lambda object dies at the end of
  // this statement, while the coroutine's frame keeps its own copy of the parameter.
  detach([](SlamDeviceStore* self) -> QCoro::Task<> {
    const auto loaded = co_await self->updateDeviceList();
    if (!loaded) qCWarning(lcDeviceStore).noquote() << "first device list load failed";
  }(this));
}

SlamDeviceStore::~SlamDeviceStore() {
  *alive = false;
}

SlamDeviceStore& SlamDeviceStore::instance() {
  auto& store = installed();
  if (!store) qFatal("SlamDeviceStore::instance() called before install()");
  return *store;
}

void SlamDeviceStore::install(std::unique_ptr<SlamDeviceStore> store) {
  // Assigning destroys a store installed earlier, so references obtained from instance() before
  // that become invalid.
  installed() = std::move(store);
}

// Searches the pool, not the list, so a controller is still found after a failed reload has
// emptied deviceList.
SlamDevicePtr SlamDeviceStore::findDeviceBySn(const QString& sn) const {
  const auto it = devicesPool.find(sn);
  return it == devicesPool.end() ? nullptr : it->second;
}

SlamDevicePtr SlamDeviceStore::findDeviceBySsid(const QString& ssid) const {
  for (const SlamDevicePtr& device : devices) {
    // A device without an SSID does not match, not even an empty text, because an empty optional
    // differs from any string.
    if (device->ssid == ssid) return device;
  }
  return nullptr;
}

QCoro::Task<DeviceStoreResult<void>> SlamDeviceStore::updateDeviceList() {
  // The lock and the flag live in the frame too: the store may go while a reload waits.
  const std::shared_ptr<AsyncMutex> mutex = lock;
  // Only the store owns the flag, so the weak reference expires together with it.
  const std::weak_ptr<bool> self = alive;
  // Held until the coroutine ends, so overlapping reloads cannot interleave their reads and their
  // list swaps.
  const AsyncMutex::Guard held = co_await mutex->lock();
  if (self.expired())
    co_return failure(DeviceStoreError::tableFailed, QStringLiteral("store gone"));
  auto rows = co_await table.findAllDevice();
  if (self.expired())
    co_return failure(DeviceStoreError::tableFailed, QStringLiteral("store gone"));
  if (!rows) {
    // The pool is left as it is, so the next successful reload brings back the same controller
    // objects.
    devices.clear();
    LogUtils::e(slamDeviceStoreTag, QStringLiteral("updateDeviceList"),
                QStringLiteral("device table unreadable: ") + rows.error().detail);
    co_return tl::unexpected(tableError(rows.error()));
  }
  SlamDeviceList next;
  for (const QVariantMap& row : *rows) {
    qCDebug(lcDeviceStore).noquote() << maskedRow(row);
    if (SlamDevicePtr device = pooledOrNew(row)) next.append(std::move(device));
  }
  // The new list is complete before it replaces the old one, and the signal follows the swap, so
  // listeners read the finished list.
  devices = std::move(next);
  emit deviceListChanged();
  co_return DeviceStoreResult<void>{};
}

SlamDevicePtr SlamDeviceStore::pooledOrNew(const QVariantMap& row) {
  const QVariant snValue = row.value(QStringLiteral("sn"));
  // Checks the stored type because toString() would also convert a number: a serial number held as
  // the integer 123 is skipped, not pooled as "123".
  if (snValue.typeId() != QMetaType::QString) {
    LogUtils::e(
        slamDeviceStoreTag, QStringLiteral("updateDeviceList"),
        QStringLiteral("skipped a device row without a text serial number: ") + maskedRow(row));
    return nullptr;
  }
  const QString sn = snValue.toString();
  if (SlamDevicePtr pooled = findDeviceBySn(sn)) return pooled;
  const auto record = BaseSlamDevice::map(QJsonObject::fromVariantMap(row));
  // A record that cannot be parsed and a model without a controller both end in the null check
  // below.
  std::unique_ptr<SlamDevice> made = record ? makeController(*record) : nullptr;
  if (!made) {
    LogUtils::e(slamDeviceStoreTag, QStringLiteral("updateDeviceList"),
                QStringLiteral("no controller for the device row ") + maskedRow(row));
    return nullptr;
  }
  SlamDevicePtr device(std::move(made));
  // The row's own name wins, also an empty one: the record would have put the SSID there.
  updateInfo(*device, row);
  // Pooled only once its fields are set. The lookup above has ruled out an existing entry, which
  // emplace would not replace.
  devicesPool.emplace(sn, device);
  return device;
}

QCoro::Task<std::optional<QList<QVariantMap>>> SlamDeviceStore::findAll() {
  auto rows = co_await table.findAllDevice();
  if (!rows) co_return std::nullopt;
  co_return *rows;
}

QCoro::Task<DeviceStoreResult<void>> SlamDeviceStore::saveDevice(BaseSlamDevice device) {
  if (!device.sn) {
    co_return failure(DeviceStoreError::noSerial, QStringLiteral("a device without serial number"));
  }
  const std::weak_ptr<bool> self = alive;
  const auto saved = co_await table.saveDevice(rowOf(device));
  if (!saved) co_return tl::unexpected(tableError(saved.error()));
  if (self.expired())
    co_return failure(DeviceStoreError::tableFailed, QStringLiteral("store gone"));
  // The result covers both steps, so tableFailed can also mean that the row was written but the
  // reload failed.
  co_return co_await updateDeviceList();
}

QCoro::Task<DeviceStoreResult<bool>> SlamDeviceStore::existDeviceBySn(QString sn) {
  // Nothing of the store is used after this await, so no lifetime check is needed.
  const auto rows = co_await table.findDevice(std::move(sn));
  if (!rows) co_return tl::unexpected(tableError(rows.error()));
  co_return !rows->isEmpty();
}

QCoro::Task<DeviceStoreResult<void>> SlamDeviceStore::deleteDeviceBySn(QString sn) {
  const std::weak_ptr<bool> self = alive;
  // The serial number is passed without std::move because it is needed again to clear the pool.
  const auto deleted = co_await table.deleteDeviceBySn(sn);
  if (!deleted) co_return tl::unexpected(tableError(deleted.error()));
  if (self.expired())
    co_return failure(DeviceStoreError::tableFailed, QStringLiteral("store gone"));
  // Done only after the table has dropped the row. If the serial number is added again later, the
  // reload then builds a new controller for it.
  devicesPool.erase(sn);
  co_return co_await updateDeviceList();
}

void SlamDeviceStore::updateInfo(BaseSlamDevice& device, const QVariantMap& row) {
  for (auto it = row.cbegin(); it != row.cend(); ++it) {
    if (it.key() == QLatin1String("name")) {
      device.name = textOf(it.value());
    } else if (it.key() == QLatin1String("ssid")) {
      device.ssid = textOf(it.value());
    } else if (it.key() == QLatin1String("password")) {
      device.password = textOf(it.value());
    }
  }
}

QCoro::Task<DeviceStoreResult<void>> SlamDeviceStore::updateInfo(SlamDevicePtr device, QString key,
                                                                 std::optional<QString> value) {
  // The key names an SQL column: only the record's own columns may be set.
  if (!settableKeys().contains(key)) {
    co_return failure(DeviceStoreError::keyNotAllowed,
                      QStringLiteral("not a settable key: ") + key);
  }
  if (!device || !device->sn) {
    co_return failure(DeviceStoreError::noSerial, QStringLiteral("a device without serial number"));
  }
  // The table comes first: if the write fails, the device keeps its old value and the two still
  // agree. The device pointer is held by value, so the object survives the await.
  const auto updated = co_await table.updateDeviceByKeyValue(*device->sn, key, value);
  if (!updated) co_return tl::unexpected(tableError(updated.error()));
  // The pool is keyed by serial number, so changing it on the live controller would set it apart
  // from its own key.
  if (key != QLatin1String("sn")) {
    updateInfo(*device, {{key, value ? QVariant(*value) : QVariant()}});
  }
  co_return DeviceStoreResult<void>{};
}

QCoro::Task<Result<DeviceUploadSummary, DeviceUploadError>>
SlamDeviceStore::uploadSlamDevicesInfo() {
  co_return co_await uploader.upload();
}

}  // namespace veyrun

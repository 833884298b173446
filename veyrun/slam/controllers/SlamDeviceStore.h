#pragma once

// Usage: build one SlamDeviceStore over a DeviceTable, a ControllerMaker (production: the
// SlamControllerFactory on the app's SlamControlContext) and a DeviceInfoUploader; main installs
// it. Read deviceList() / findDeviceBySn(); connect to deviceListChanged to hear every reload.

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/models/BaseSlamDevice.h"
#include "utils/AsyncMutex.h"
#include "utils/Result.h"

namespace veyrun {

class DeviceTable;

enum class DeviceStoreError {
  tableFailed,    // the Device table could not be read or written
  keyNotAllowed,  // updateInfo with a key that is not "name", "ssid", "password" or "sn"
  noSerial,       // a record without a serial number
};

template <class T>
using DeviceStoreResult = Result<T, DeviceStoreError>;

using SlamDevicePtr = std::shared_ptr<SlamDevice>;
using SlamDeviceList = QList<SlamDevicePtr>;

// The scanners the user added. Keeps exactly one controller object per serial number for the
// whole run (a controller leaves only through deleteDeviceBySn), so that every screen, timer
// and check works on the same object. The store's pointers stay valid for their holders after
// a delete. UI thread only; the table, the maker's context and the uploader outlive the store.
class SlamDeviceStore final : public QObject {
  Q_OBJECT

 public:
  // A new controller for a stored record; none when the record's model has no controller.
  using ControllerMaker = std::function<std::unique_ptr<SlamDevice>(const BaseSlamDevice&)>;

  // Starts the first updateDeviceList without waiting for it.
  SlamDeviceStore(DeviceTable& table, ControllerMaker makeController, DeviceInfoUploader& uploader,
                  QObject* parent = nullptr);
  ~SlamDeviceStore() override;

  // The store of the run. The entry installs it once before first use; calling instance()
  // before that is a programming error and aborts.
  [[nodiscard]] static SlamDeviceStore& instance();
  static void install(std::unique_ptr<SlamDeviceStore> store);

  // The stored devices in table order, as of the last successful reload.
  [[nodiscard]] const SlamDeviceList& deviceList() const { return devices; }
  // The pooled controller of that serial number, or null.
  [[nodiscard]] SlamDevicePtr findDeviceBySn(const QString& sn) const;
  // The first device of deviceList whose ssid equals the text exactly, or null.
  [[nodiscard]] SlamDevicePtr findDeviceBySsid(const QString& ssid) const;

  // Rebuilds deviceList from the table, one reload at a time, reusing pooled controllers and
  // making controllers for new serial numbers. A row without a text serial number, or whose
  // model has no controller, is skipped with one log line. Emits deviceListChanged after every
  // successful reload, also when nothing changed; an unreadable table empties the list without
  // a signal and fails.
  [[nodiscard]] QCoro::Task<DeviceStoreResult<void>> updateDeviceList();
  // The table's rows, or none when it cannot be read.
  [[nodiscard]] QCoro::Task<std::optional<QList<QVariantMap>>> findAll();
  // Writes the record's row (update by serial number or insert), then reloads. The record
  // itself is not pooled: a new serial number gets a controller built from the stored row.
  [[nodiscard]] QCoro::Task<DeviceStoreResult<void>> saveDevice(BaseSlamDevice device);
  // True when the table has a row with this serial number.
  [[nodiscard]] QCoro::Task<DeviceStoreResult<bool>> existDeviceBySn(QString sn);
  // Deletes the rows and the pooled controller of the serial number, then reloads.
  [[nodiscard]] QCoro::Task<DeviceStoreResult<void>> deleteDeviceBySn(QString sn);

  // Copies the row's "name", "ssid" and "password" onto the device as they stand (null is none).
  static void updateInfo(BaseSlamDevice& device, const QVariantMap& row);
  // Sets one column of the device's row; "name", "ssid" and "password" also change the device
  // at once, "sn" only the row. Any other key is refused before the table is touched.
  [[nodiscard]] QCoro::Task<DeviceStoreResult<void>> updateInfo(SlamDevicePtr device, QString key,
                                                                std::optional<QString> value);

  // Uploads "deviceInfoList" to the device cloud (DeviceInfoUploader::upload).
  [[nodiscard]] QCoro::Task<Result<DeviceUploadSummary, DeviceUploadError>> uploadSlamDevicesInfo();

 signals:
  void deviceListChanged();

 private:
  [[nodiscard]] SlamDevicePtr pooledOrNew(const QVariantMap& row);

  DeviceTable& table;
  ControllerMaker makeController;
  DeviceInfoUploader& uploader;
  std::map<QString, SlamDevicePtr> devicesPool;
  SlamDeviceList devices;
  std::shared_ptr<AsyncMutex> lock = std::make_shared<AsyncMutex>();
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace veyrun

#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "utils/AsyncMutex.h"
#include "utils/Result.h"

namespace veyrun {

class CloudHttpClient;
class DeviceInfoList;

enum class DeviceUploadError { notWritten };

// What one upload did with the entries of "deviceInfoList".
struct DeviceUploadSummary {
  int sent = 0;      // posted to the cloud
  int accepted = 0;  // the cloud took them; removed from the list
  int skipped = 0;   // unreadable, without a serial number or already uploaded; kept
  bool operator==(const DeviceUploadSummary&) const = default;
};

// Sends the locally kept device information ("deviceInfoList") to the device cloud and removes
// the entries the cloud accepted. UI thread only; the list and the client must outlive it.
class DeviceInfoUploader {
 public:
  static constexpr const char* savePath = "/api/device/slam/save";
  // The cloud's upload token; a setting, never logged.
  static constexpr const char* defaultUploadToken = "k7wqpz2vd9nhtl4c";

  // cloud: the client on the device-cloud base address (Global::airportUrl).
  DeviceInfoUploader(DeviceInfoList& deviceInfo, CloudHttpClient& cloud,
                     QString uploadToken = QString::fromLatin1(defaultUploadToken));

  // One POST per readable entry not uploaded yet, in list order. Entries that fail to read or
  // that the cloud refused stay; entries saved while the upload ran are kept. Overlapping
  // calls run one after the other. Fails only when the list cannot be written back.
  [[nodiscard]] QCoro::Task<Result<DeviceUploadSummary, DeviceUploadError>> upload();

 private:
  DeviceInfoList& deviceInfo;
  CloudHttpClient& cloud;
  QString uploadToken;
  AsyncMutex uploading;
};

}  // namespace veyrun

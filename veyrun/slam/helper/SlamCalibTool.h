#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/helper/CalibBase.h"
#include "slam/helper/CalibVersion.h"
#include "slam/models/SlamDeviceType.h"
#include "slam/service/WebDavHelper.h"

namespace veyrun {

class SlamDevice;

// The scanner a calibration operation works on.
struct CalibTarget {
  QString ip;  // the file service's host
  SlamDeviceType type = SlamDeviceType::unknown;
  std::optional<QString> sn{};  // the serial number the controller knows

  // The controller's API address (its generation's default without one), model and serial.
  [[nodiscard]] static CalibTarget of(const SlamDevice& device);
};

// What `read` found: the cached record with the scanner's version, and the serial number the
// scanner's file names ("" when none or unreadable).
struct CalibReading {
  CalibVersion record;
  QString fileSerial;
};

// The calibration file on a scanner's file service, read and replaced with the calibration
// account. UI thread only; the cache must outlive the tool.
class SlamCalibTool {
 public:
  SlamCalibTool(CalibVersionCache& cache, QString documents, WebDavSettings settings);

  // A file-service client for `ip` with the calibration account.
  [[nodiscard]] std::unique_ptr<WebDavHelper> newWebdav(const QString& ip) const;
  // Reads the scanner's calibration file into the serial number's record: its version, -2
  // without a file, -1 when it does not read. File-service failures reach the caller.
  [[nodiscard]] QCoro::Task<CalibResult<CalibReading>> read(CalibTarget device, QString serial);
  // Downloads the scanner's file at `remotePath` as the local copy; its local path, or none
  // when the file is larger than a calibration file can be (the local copy stays as it was).
  [[nodiscard]] QCoro::Task<CalibResult<std::optional<QString>>> downloadFromWebdav(
      CalibTarget device, QString serial, QString remotePath);
  // Puts the last cloud download on the scanner (uploaded beside the old file, which is
  // replaced in one move only once the upload went through), then reads the scanner again: true
  // when its version is the cloud's. A cloud file naming another scanner is not written.
  [[nodiscard]] QCoro::Task<CalibResult<bool>> write(CalibTarget device, QString serial);

 private:
  CalibVersionCache& cache;
  QString documents;
  WebDavSettings settings;
};

}  // namespace veyrun

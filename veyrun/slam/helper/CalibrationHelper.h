#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/CloudHttpClient.h"
#include "slam/helper/CalibBase.h"
#include "slam/helper/CalibFileFetch.h"
#include "slam/helper/CalibUpgradeAnswer.h"
#include "slam/helper/SlamCalibTool.h"
#include "slam/models/SlamDeviceType.h"
#include "utils/FrequencyControlledUpdater.h"

namespace veyrun {

class Preferences;
class SlamDevice;

// The device cloud's newest calibration file of one scanner.
inline constexpr const char* calibUpgradePath = "/api/device/slam/calibUpgrade";
[[nodiscard]] QCoro::Task<CloudReply> getCalibUpgrade(CloudHttpClient& cloud, QString serial);

struct CalibrationHelperDeps {
  Preferences& preferences;
  CloudHttpClient& cloud;
  // The model a serial number's file names follow (the known scanners', else the table's).
  std::function<SlamDeviceType(const QString&)> deviceTypeOf;
  QString documents;
  WebDavSettings webDav{};
  // A cloud download that moves no byte for this long fails.
  std::chrono::milliseconds downloadInactivity{30000};
  FrequencyControlledUpdater::Clock clock = std::chrono::steady_clock::now;
};

// Keeps the cloud's calibration file of every known scanner in its local calibration folder,
// at most once per 30 s. UI thread only; one for the run once installed.
class CalibrationHelper : public FrequencyControlledUpdater {
 public:
  explicit CalibrationHelper(CalibrationHelperDeps deps);

  static void install(std::unique_ptr<CalibrationHelper> helper);
  // The installed helper, with the persisted cache read again; null when none is installed.
  [[nodiscard]] static QCoro::Task<CalibrationHelper*> getInstance();

  // The scanners whose files are kept current; the next update runs whatever the last one.
  void setDeviceList(QList<std::shared_ptr<SlamDevice>> devices);
  // Downloads the serial number's cloud file: its version, -1 for a success status other
  // than 200, none without a file or when the cloud refused (then `onFail` runs).
  [[nodiscard]] QCoro::Task<CalibResult<std::optional<qint64>>> downloadFromServer(
      QString serial, std::function<void()> onFail = {});
  // Starts one download per scanner of the list with a serial number, none awaited.
  void downloadAllFromServer();
  [[nodiscard]] SlamDeviceType getDeviceType(const QString& serial) const;

  [[nodiscard]] CalibVersionCache& cache() { return versions; }
  [[nodiscard]] SlamCalibTool& tool() { return calibTool; }

 protected:
  QCoro::Task<> performUpdate() override;

 private:
  CalibrationHelperDeps deps;
  CalibVersionCache versions;
  SlamCalibTool calibTool;
  CalibFileFetch fetcher;
  std::optional<QList<std::shared_ptr<SlamDevice>>> deviceList;
};

}  // namespace veyrun

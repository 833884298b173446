#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamConnectChecks.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "widgets/overlay/BusyHold.h"

namespace veyrun {

class CalibrationHelper;
class OvDialog;
class PellarController;
class RtkDeviceSwitch;
class SlamRepositoryClock;
class ToastLayer;

// What the checks work with; every reference outlives the checks. A function left empty is a
// service that is not there, and its step is skipped.
struct DeviceConnectChecksDeps {
  // The repository's current scanner; only its checks go on.
  std::function<SlamDevicePtr()> currentDevice;
  SlamRepositoryClock& clock;
  ToastLayer& toasts;
  OvDialog& dialogs;
  // Null until the RTK integration exists.
  RtkDeviceSwitch* rtk = nullptr;
  // The firmware prompt for the current scanner.
  std::function<QCoro::Task<>()> checkDeviceUpgradeStatus = {};
  // The calibration helper of the run; null when none is installed.
  std::function<QCoro::Task<CalibrationHelper*>()> calibration = {};
  // A hold of the app's loading overlay with a text, ended with the value or with `owner`.
  std::function<BusyHold(const QObject& owner, const QString& text)> holdBusy = {};
  // Opens the scanner's settings page with the Wi-Fi lead.
  std::function<void(const SlamDevicePtr&)> leadToWifiSettings = {};
  // The Wi-Fi name the repository read last, for the disconnect line.
  std::function<std::optional<QString>()> wifiName = {};
};

struct DeviceConnectTimings {
  std::chrono::milliseconds photoPoll{2000};
  std::chrono::milliseconds storageRetry{2000};
  std::chrono::milliseconds errorRetry{2000};
  // How long the calibration overlay stays after the write.
  std::chrono::milliseconds calibResult{2000};
  // Passes of one storage check, and of one error check, before it gives up.
  int storagePasses = 10;
  int errorPasses = 10;
  // Free storage in MB below which the low-storage dialog is queued.
  qint64 enoughFreeMb = 4096;
};

// The checks that follow making a scanner current: RTK hand-over, storage, first-generation
// error status, the remaining-photo poll, the firmware prompt, the calibration file and, once
// per run, the Wi-Fi lead. A new connect or a disconnect ends every chain the earlier connect
// started at its next step, and a chain of a scanner that is no longer current stops, so no
// dialog or toast of an earlier scanner comes later. UI thread only.
class DeviceConnectChecks final : public QObject, public SlamConnectChecks {
  Q_OBJECT

 public:
  using OnOk = std::function<void()>;
  using OnError = std::function<void(const QString& text)>;

  explicit DeviceConnectChecks(DeviceConnectChecksDeps deps, DeviceConnectTimings timings = {},
                               QObject* parent = nullptr);

  // Runs nothing unless `device` is the current scanner.
  void connect(SlamDevice& device) override;
  void disconnect() override;

  // The storage check as a caller outside the connect sequence runs it: its own passes, and
  // always onOk or onError in the end, whatever becomes current meanwhile.
  void checkSdCard(SlamDevicePtr device, OnOk onOk, OnError onError);
  // Receives the remaining-photo count of the poll; 0 when the poll ends.
  void setRemainPhotoCountCallback(std::function<void(qint64)> callback);

  [[nodiscard]] bool isSdCardShortageIgnored() const { return ignoreSdCardShortage; }
  [[nodiscard]] bool isWifiLeadChecked() const { return wifiLeadChecked; }
  [[nodiscard]] bool isPolling() const { return polling; }

 private:
  // Which connect a chain belongs to; none for an outside storage check.
  using Run = std::optional<std::uint64_t>;

  [[nodiscard]] QCoro::Task<> runConnect(SlamDevicePtr device, std::uint64_t run);
  [[nodiscard]] QCoro::Task<> runSdCard(SlamDevicePtr device, Run run, OnOk onOk, OnError onError);
  [[nodiscard]] QCoro::Task<> runErrorCheck(SlamDevicePtr device, std::uint64_t run);
  void setRemainPhotoCountTimer();
  [[nodiscard]] QCoro::Task<> runPhotoPoll(std::uint64_t poll);
  [[nodiscard]] QCoro::Task<> checkCalibFile(SlamDevicePtr device, std::uint64_t run);
  [[nodiscard]] QCoro::Task<> updateCalibFile(CalibrationHelper* helper, SlamDevicePtr device,
                                              std::uint64_t run);
  [[nodiscard]] QCoro::Task<> checkSlamWifiLeadStatus(SlamDevicePtr device, std::uint64_t run);
  void stopPoll();
  void showLowStorageDialog();
  void showCalibrationMismatch();
  // The chain of `run` may go on: no later connect or disconnect, and its scanner is current.
  [[nodiscard]] bool isLive(const Run& run, const SlamDevicePtr& device) const;
  [[nodiscard]] static PellarController* asPellar(const SlamDevicePtr& device);

  DeviceConnectChecksDeps deps;
  DeviceConnectTimings timings;
  std::function<void(qint64)> remainPhotoCountCallback;
  std::uint64_t currentRun = 0;
  std::uint64_t currentPoll = 0;
  bool polling = false;
  bool ignoreSdCardShortage = false;
  bool wifiLeadChecked = false;
};

}  // namespace veyrun

/*
 * Runs the checks of a newly current scanner as detached coroutines. connect() numbers the
 * sequence and starts runConnect, which launches the storage check beside itself, starts the photo
 * poll and then awaits the firmware prompt, the calibration file and the Wi-Fi lead in turn; the
 * error check starts only once the storage check succeeds. currentRun and currentPoll are the
 * shared state that retires old chains: a coroutine compares its own number after a wait and quits
 * when it differs. The object may be destroyed during a wait, so the coroutines hold it through a
 * QPointer and test that before touching members.
 */
#include "slam/controllers/DeviceConnectChecks.h"

#include <QPointer>

#include "app/Messages.h"
#include "slam/controllers/PellarController.h"
#include "slam/controllers/RtkDeviceSwitch.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/controllers/SlamRepositoryClock.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/helper/SlamCalibTool.h"
#include "slam/models/DeviceState.h"
#include "slam/models/SlamDeviceType.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

const QString checksTag = QStringLiteral("SlamManager");

QString checksText(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString noSdCardText() {
  return checksText("toastDeviceNoSdCard",
                    "No storage is detected, please check if the device has inserted the storage "
                    "device.");
}

QString storageText(const std::optional<StorageStatus>& status) {
  return status ? status->toString() : QStringLiteral("null");
}

// An unknown serial number becomes an empty string, which checkCalibFile takes as the sign to skip
// its work.
QString snOf(const SlamDevice& device) {
  return device.sn.value_or(QString());
}

QString versionText(const SlamDevice& device) {
  return device.version() ? QString::number(*device.version()) : QStringLiteral("null");
}

}  // namespace

DeviceConnectChecks::DeviceConnectChecks(DeviceConnectChecksDeps deps, DeviceConnectTimings timings,
                                         QObject* parent)
    : QObject(parent), deps(std::move(deps)), timings(timings) {}

// Compares addresses, so another object for the same scanner does not count as current. The
// reference is then traded for the SlamDevicePtr, which the detached coroutines pass on by value.
void DeviceConnectChecks::connect(SlamDevice& device) {
  SlamDevicePtr current = deps.currentDevice ? deps.currentDevice() : nullptr;
  if (current.get() != &device) return;
  // Every chain of the earlier connect ends at its next step.
  ++currentRun;
  detach(runConnect(std::move(current), currentRun));
}

// The number is raised and the poll stopped before the current scanner is looked up, so that
// running chains end even when none is current any more. Only the log line needs a scanner.
void DeviceConnectChecks::disconnect() {
  ++currentRun;
  stopPoll();
  const SlamDevicePtr current = deps.currentDevice ? deps.currentDevice() : nullptr;
  if (!current) return;
  const std::optional<QString> wifi = deps.wifiName ? deps.wifiName() : std::nullopt;
  LogUtils::i(checksTag, QStringLiteral("disconnect"),
              QStringLiteral("\n设备断开连接, ") + snOf(*current) + QStringLiteral("\n当前wifi: ") +
                  wifi.value_or(QStringLiteral("null")) + QStringLiteral("\n固件版本: ") +
                  versionText(*current) + QStringLiteral("\n错误状态：") +
                  current->errors().join(QStringLiteral(",")));
}

// Passes no run number, which makes isLive() true throughout, so a change of scanner does not cut
// the check short. A null device returns at once and calls neither callback.
void DeviceConnectChecks::checkSdCard(SlamDevicePtr device, OnOk onOk, OnError onError) {
  if (!device) return;
  detach(runSdCard(std::move(device), std::nullopt, std::move(onOk), std::move(onError)));
}

void DeviceConnectChecks::setRemainPhotoCountCallback(std::function<void(qint64)> callback) {
  remainPhotoCountCallback = std::move(callback);
}

QCoro::Task<> DeviceConnectChecks::runConnect(SlamDevicePtr device, std::uint64_t run) {
  QPointer<DeviceConnectChecks> self(this);
  if (deps.rtk) deps.rtk->switchDevice(device);

  // Captures by value because the storage check runs on after this coroutine has moved past the
  // line or finished. The run number goes along, so the error check belongs to the same connect.
  OnOk onOk = [self, device, run] {
    if (self) detach(self->runErrorCheck(device, run));
  };
  OnError onError = [](const QString& text) {
    LogUtils::e(checksTag, QStringLiteral("connect"), text);
  };
  // Detached rather than awaited: with the default timings a storage check can sleep nine times
  // for two seconds, and the steps below should not wait for that.
  detach(runSdCard(device, run, std::move(onOk), std::move(onError)));

  // The storage figure is what the device holds at this moment; the check started above may not
  // have its answer yet.
  LogUtils::i(checksTag, QStringLiteral("connect"),
              QStringLiteral("\n") + snOf(*device) + QStringLiteral(" ") +
                  slamDeviceTypeText(device->deviceType()) +
                  QStringLiteral(" 连接成功！\n连接状态: ") +
                  (device->isConnected() ? QStringLiteral("true") : QStringLiteral("false")) +
                  QStringLiteral("\n固件版本: ") + versionText(*device) +
                  QStringLiteral("\n错误状态：") + device->errors().join(QStringLiteral(",")) +
                  QStringLiteral("\nSD卡：") + storageText(device->storageStatus()));

  // Started before the first co_await of this coroutine, so a firmware prompt that stays open does
  // not hold back the photo count.
  setRemainPhotoCountTimer();

  // Scanner and run can change while the prompt is awaited, hence the check after it. Without a
  // prompt service nothing was awaited and no check is needed.
  if (deps.checkDeviceUpgradeStatus) {
    co_await deps.checkDeviceUpgradeStatus();
    if (!self || !isLive(run, device)) co_return;
  }
  co_await checkCalibFile(device, run);
  if (!self || !isLive(run, device)) co_return;
  co_await checkSlamWifiLeadStatus(device, run);
}

// Reads the storage status until it gives a verdict: ready with a free-space figure ends in onOk,
// absent or out of passes ends in a toast and onError, and anything else sleeps and reads again. A
// chain that is no longer live ends without either callback.
QCoro::Task<> DeviceConnectChecks::runSdCard(SlamDevicePtr device, Run run, OnOk onOk,
                                             OnError onError) {
  QPointer<DeviceConnectChecks> self(this);
  for (int pass = 1;; ++pass) {
    const auto reading = co_await device->getStorageStatus();
    if (!self || !isLive(run, device)) co_return;
    // A failed request and an answer without a status both become an empty value, so both are
    // retried in the same way.
    const std::optional<StorageStatus> status = reading ? *reading : std::nullopt;
    const bool ready = status && status->status == 1;
    // A ready reading without a free-space figure says nothing; it is read again.
    if (ready && status->freeSpace) {
      // The limit itself is enough: with the default of 4096, a reading of 4096 passes and 4095
      // queues the dialog, unless the user has chosen to ignore the shortage.
      if (*status->freeSpace >= timings.enoughFreeMb || ignoreSdCardShortage) {
        LogUtils::e(checksTag, QStringLiteral("connect"),
                    snOf(*device) + QStringLiteral(" SD卡容量正常,") + status->toString());
      } else {
        LogUtils::e(checksTag, QStringLiteral("connect"),
                    snOf(*device) + QStringLiteral(" 容量预警:\nSD卡：") + status->toString());
        showLowStorageDialog();
      }
      // Low storage is only a warning, so onOk follows in both cases and the connect sequence goes
      // on to its error check.
      if (onOk) onOk();
      co_return;
    }
    // A status that is not ready but names a total above 0 is final on the first pass. One with a
    // total of 0 or none may still change, so it is retried until the passes run out.
    const bool absent = status && !ready && status->totalSpace.value_or(0) > 0;
    if (absent || pass >= timings.storagePasses) {
      const QString text = noSdCardText();
      deps.toasts.showToast(text);
      if (onError) onError(text);
      co_return;
    }
    LogUtils::e(
        checksTag, QStringLiteral("connect"),
        QStringLiteral("\n") + snOf(*device) + QStringLiteral(" 内存卡容量获取失败，3s后重试"));
    co_await deps.clock.sleep(timings.storageRetry);
    if (!self || !isLive(run, device)) co_return;
  }
}

// Reads the error status until one reading can be believed, then logs it. The result goes only to
// the log: no dialog, toast or callback depends on it.
QCoro::Task<> DeviceConnectChecks::runErrorCheck(SlamDevicePtr device, std::uint64_t run) {
  QPointer<DeviceConnectChecks> self(this);
  const QString operation = QStringLiteral("_checkError");
  PellarController* pellar = asPellar(device);
  if (!pellar) {
    LogUtils::i(checksTag, operation,
                slamDeviceTypeText(device->deviceType()) + QStringLiteral("，跳过错误码检查"));
    co_return;
  }
  for (int pass = 1;; ++pass) {
    const auto answer = co_await pellar->getErrorStatus();
    if (!self || !isLive(run, device)) co_return;
    // The answer only tells whether the request worked; the record itself is read from the
    // controller. After a failure it is taken as null, so a status left from an earlier pass is
    // not reported as this one.
    const auto status = answer ? pellar->errorStatus() : nullptr;
    // A reading with everything in error is doubted and read again, but on the last pass it falls
    // through to the final branch. With errorPasses at 10, passes 1 to 9 retry and pass 10 is
    // logged as it stands.
    const bool lastPass = pass >= timings.errorPasses;
    if (!status) {
      if (lastPass) {
        LogUtils::i(checksTag, operation,
                    QStringLiteral("设备异常获取失败, 已重试%1次，不再重试。").arg(pass));
        co_return;
      }
      LogUtils::i(checksTag, operation, QStringLiteral("设备异常获取失败,2s后重试。"));
    } else if (status->allError() && !lastPass) {
      LogUtils::i(checksTag, operation, QStringLiteral("全部异常次数%1, 1s后重新确认").arg(pass));
    } else {
      if (status->allSet()) {
        LogUtils::i(checksTag, operation, snOf(*device) + QStringLiteral(" 当前设备无异常"));
      } else if (const QStringList entries = status->getStatus(); !entries.isEmpty()) {
        LogUtils::i(checksTag, operation,
                    snOf(*device) + QStringLiteral(" 当前设备存在异常:\n ") +
                        entries.join(QStringLiteral("\n")));
      }
      co_return;
    }
    // Reached both after a failed request and after a doubted reading, so the two share one delay.
    co_await deps.clock.sleep(timings.errorRetry);
    if (!self || !isLive(run, device)) co_return;
  }
}

void DeviceConnectChecks::setRemainPhotoCountTimer() {
  const SlamDevicePtr current = deps.currentDevice ? deps.currentDevice() : nullptr;
  // For another model an earlier poll is not stopped here; its next tick finds no PellarController
  // and calls stopPoll() itself.
  if (!asPellar(current)) return;
  // A new number makes an earlier poll quit at its next comparison, so two polls never both
  // deliver counts.
  ++currentPoll;
  polling = true;
  detach(runPhotoPoll(currentPoll));
}

// Sleeps before the first request, so the first count comes one photoPoll after the start at the
// earliest. The poll is tied to its own number, not to a connect, and looks up the current scanner
// on each tick.
QCoro::Task<> DeviceConnectChecks::runPhotoPoll(std::uint64_t poll) {
  QPointer<DeviceConnectChecks> self(this);
  while (true) {
    co_await deps.clock.sleep(timings.photoPoll);
    // Leaves without stopPoll(): a different number means a newer poll may be running, and
    // stopping here would end that one.
    if (!self || poll != currentPoll) co_return;
    const SlamDevicePtr current = deps.currentDevice ? deps.currentDevice() : nullptr;
    PellarController* pellar = asPellar(current);
    if (!pellar) {
      stopPoll();
      co_return;
    }
    const auto count = co_await pellar->getRemainPhotoCount();
    // Compared again after the request, since a count that arrives late would otherwise overwrite
    // the 0 sent by stopPoll().
    if (!self || poll != currentPoll) co_return;
    // A failed request skips the tick.
    if (count && remainPhotoCountCallback) remainPhotoCountCallback(*count);
  }
}

// Nothing is cancelled directly: the sleeping coroutine notices the new number when it wakes. The
// callback gets its 0 even if no poll was running.
void DeviceConnectChecks::stopPoll() {
  ++currentPoll;
  polling = false;
  if (remainPhotoCountCallback) remainPhotoCountCallback(0);
}

// Reads the scanner's calibration record, compares the serial numbers, then the versions, and
// hands over to updateCalibFile when the cloud has a newer one. Both sides of the serial
// comparison are trimmed, so padding does not count as a mismatch.
QCoro::Task<> DeviceConnectChecks::checkCalibFile(SlamDevicePtr device, std::uint64_t run) {
  QPointer<DeviceConnectChecks> self(this);
  const QString sn = snOf(*device).trimmed();
  if (sn.isEmpty() || !deps.calibration) co_return;
  CalibrationHelper* helper = co_await deps.calibration();
  if (!self || !isLive(run, device) || !helper) co_return;
  const auto reading = co_await helper->tool().read(CalibTarget::of(*device), sn);
  if (!self || !isLive(run, device)) co_return;
  if (!reading) {
    LogUtils::e(checksTag, QStringLiteral("connect"),
                QStringLiteral("_checkCalibFile, 固件:") + versionText(*device) +
                    QStringLiteral(", ") + reading.error().detail);
    co_return;
  }
  // The serial number the scanner's own file names, against the scanner's.
  const QString fileSerial = reading->fileSerial.trimmed();
  if (fileSerial.isEmpty()) {
    LogUtils::i(checksTag, QStringLiteral("_checkCalibFile"),
                QStringLiteral("设备标定文件未写明SN, 当前SN: ") + sn);
  } else if (fileSerial != sn) {
    // A mismatch is shown and logged but does not end the chain; the version comparison below
    // still runs.
    showCalibrationMismatch();
    LogUtils::e(checksTag, QStringLiteral("_checkCalibFile"),
                QStringLiteral("设备标定文件不匹配, 当前SN: ") + sn +
                    QStringLiteral(", 设备标定SN:") + fileSerial);
  }
  // With currentVersion 3 and version 5 the file is updated; with 5 and 5, or with a version of
  // -1, the chain ends here.
  const CalibVersion& record = reading->record;
  // Without a cloud version there is nothing newer to write.
  if (record.version < 0 || record.currentVersion >= record.version) co_return;
  co_await updateCalibFile(helper, device, run);
}

QCoro::Task<> DeviceConnectChecks::updateCalibFile(CalibrationHelper* helper, SlamDevicePtr device,
                                                   std::uint64_t run) {
  QPointer<DeviceConnectChecks> self(this);
  // Awaited before device->state is read. The answer itself is not consulted, so after a failed
  // request the state held at that time decides.
  const auto work = co_await device->getWorkStatus();
  if (!self || !isLive(run, device)) co_return;
  static_cast<void>(work);
  if (device->state == DeviceState::Working) {
    LogUtils::i(checksTag, QStringLiteral("_checkCalibFile"),
                QStringLiteral("设备工作中，跳过更新标定文件"));
    co_return;
  }
  // Without an overlay service a default BusyHold stands in, so the release further down needs no
  // special case.
  BusyHold busy = deps.holdBusy
                      ? deps.holdBusy(*this, checksText("toastDeviceUpgradingCalibFile",
                                                        "Updating calibration file, please stay "
                                                        "connected..."))
                      : BusyHold();
  // From here on only the object's life is checked, not the run: an early exit on a change of
  // scanner would take the overlay away before its time.
  const auto written = co_await helper->tool().write(CalibTarget::of(*device), snOf(*device));
  if (!self) co_return;
  if (!written) {
    LogUtils::e(checksTag, QStringLiteral("connect"),
                QStringLiteral("_checkCalibFile, 固件:") + versionText(*device) +
                    QStringLiteral(", ") + written.error().detail);
  }
  // A write that succeeds but returns false counts as not updated too; it gets the failure toast,
  // while only an error gets a log line.
  const bool updated = written && *written;
  co_await deps.clock.sleep(timings.calibResult);
  if (!self) co_return;
  // The overlay goes whatever became current meanwhile; the outcome only for this scanner.
  busy.release();
  if (!isLive(run, device)) co_return;
  deps.toasts.showToast(
      updated ? checksText("toastDeviceUpgradingCalibFileSucceed", "Calibration file updated")
              : checksText("toastDeviceUpgradingCalibFileFail", "Calibration file update failed"));
}

QCoro::Task<> DeviceConnectChecks::checkSlamWifiLeadStatus(SlamDevicePtr device,
                                                           std::uint64_t run) {
  QPointer<DeviceConnectChecks> self(this);
  if (wifiLeadChecked) co_return;
  // Set before the request, so a second connect during the wait does not ask again. Nothing in
  // this class resets it, disconnect() included.
  wifiLeadChecked = true;
  PellarController* pellar = asPellar(device);
  if (!pellar) co_return;
  const auto status = co_await pellar->getWifiStatus();
  if (!self || !isLive(run, device)) co_return;
  // Needs all three: the request worked, it carried a status, and the flag in it is set. A missing
  // flag counts as false.
  const bool lead = status && *status && (*status)->shouldLeadWifi.value_or(false);
  if (lead && deps.leadToWifiSettings) deps.leadToWifiSettings(device);
}

void DeviceConnectChecks::showLowStorageDialog() {
  QPointer<DeviceConnectChecks> self(this);
  BaseDialogOptions options;
  options.title = checksText("dialogDeviceSdCardShortage", "No enough memory");
  options.content = checksText(
      "dialogDeviceSdCardShortageContent",
      "The current remaining storage capacity is less than 4GB. When the memory card is full, "
      "data cannot be stored. It is recommended to replace the memory card with a larger "
      "remaining capacity in advance.");
  options.cancelText = checksText("ignore", "Ignore");
  // The dialog can outlive the checks, so it is closed even when they are gone. The ignore choice
  // holds for later scanners as well, as it belongs to this object and not to a device.
  options.onCancel = [self](BaseDialog& dialog) {
    LogUtils::e(checksTag, QStringLiteral("connect"), QStringLiteral("忽略内存提醒"));
    if (self) self->ignoreSdCardShortage = true;
    dialog.close();
  };
  (void)deps.dialogs.showBaseDialog(DialogType::memoryShortage, std::move(options));
}

void DeviceConnectChecks::showCalibrationMismatch() {
  SimpleDialogOptions options;
  options.title = checksText("toastDeviceUpgradingCalibFileSnValidErrorTitle", "Calibration file");
  options.content = checksText(
      "toastDeviceUpgradingCalibFileSnValidError",
      "Calibration file does not match the device, please contact the support team for the "
      "details.");
  (void)deps.dialogs.showSimpleDialog(DialogType::calibrationSnError, std::move(options));
}

// The number alone is not enough: the repository's current scanner can change before connect() or
// disconnect() is called for it, so the device is compared as well.
bool DeviceConnectChecks::isLive(const Run& run, const SlamDevicePtr& device) const {
  if (!run) return true;
  if (*run != currentRun) return false;
  const SlamDevicePtr current = deps.currentDevice ? deps.currentDevice() : nullptr;
  return current == device;
}

// Gives null for a null device, another model, or a pellar device that is not a PellarController,
// so callers need only one test.
PellarController* DeviceConnectChecks::asPellar(const SlamDevicePtr& device) {
  if (!device || device->deviceType() != SlamDeviceType::pellar) return nullptr;
  return dynamic_cast<PellarController*>(device.get());
}

}  // namespace veyrun

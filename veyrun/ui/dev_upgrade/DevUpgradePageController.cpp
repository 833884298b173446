/*
 * Runs one scanner's firmware upgrade page. Reads of the release and of the scanner both end in
 * setState, which derives whether an update is needed and signals QML. An upgrade press goes
 * through upgrade's checks in order (proven package, scanner idle, storage present) and then to
 * showUpgradeProcess, uploadPackage and the restart count-down; without a proven package it turns
 * to downloadFirst instead. The steps are coroutines that share `state`, so each copies it afresh
 * after a wait and checks that the scanner still exists.
 */
#include "ui/dev_upgrade/DevUpgradePageController.h"

#include <QFileInfo>

#include "app/Messages.h"
#include "common/webdav/DClient.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/firmware/FirmwarePackageName.h"
#include "slam/firmware/FirmwareTool.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "slam/firmware/SlamFirmwareType.h"
#include "slam/models/DeviceState.h"
#include "ui/dev_upgrade/SlamFirmwareController.h"
#include "utils/Detached.h"
#include "utils/FileMd5.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

const QString upgradeTag = QStringLiteral("DevUpgradePage");

QString upgradeText(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

// Callers pass `english` complete, with no placeholder left open; `argument` travels beside it for
// the looked-up text.
QString upgradeTextWith(const char* key, const QString& english, const QString& argument) {
  return Messages::text(QString::fromLatin1(key), english, {argument});
}

QString failureText() {
  return upgradeText("devUpgradePageUpgradeFailure",
                     "Failed to upload firmware, please try again!");
}

// The page works on its own scanner, never on the repository's current one.
class NoCurrentScanner final : public WebDavScannerSource {
 public:
  [[nodiscard]] std::optional<WebDavScanner> currentScanner() const override { return {}; }
};

}  // namespace

DevUpgradePageController::DevUpgradePageController(DevUpgradePageDeps deps, SlamDevice* device,
                                                   QObject* parent)
    : QObject(parent), deps(std::move(deps)), device(device) {}

DevUpgradePageController::~DevUpgradePageController() {
  // QML may have called onClose already; a second run finds no hooked tool and no timer, and does
  // nothing.
  onClose();
}

void DevUpgradePageController::onInit() {
  FirmwareTool* release = tool();
  // A release counts as known only with a version above 0 and a download link. Otherwise the
  // repository is asked to fetch the family's release.
  if (release && release->softwareVersion().version > 0 && release->downloadUrl()) {
    State next = state;
    next.latestVersion = release->softwareVersion().version;
    next.fileUrl = release->downloadUrl();
    setState(next);
    LogUtils::i(upgradeTag, QStringLiteral("init"),
                (device ? device->sn.value_or(QString()) : QString()) +
                    QStringLiteral(" 最新版本：") + QString::number(*state.latestVersion));
  } else if (device) {
    detach(deps.firmware.updateSlamFirmwareVersion(getSlamFirmwareType(*device)));
  }
  detach(getSlamVersion());
}

void DevUpgradePageController::onClose() {
  // Only the tool this page hooked is touched. The pointer is a QPointer, so a tool deleted
  // earlier reads as null here.
  if (hookedTool) hookedTool->onDismiss = {};
  hookedTool = nullptr;
  stopCountdown();
}

QString DevUpgradePageController::latestText() const {
  return upgradeText("devUpgradePageLatest", "Latest version") + QStringLiteral("：") +
         (state.latestVersion ? QString::number(*state.latestVersion) : QStringLiteral("--"));
}

QString DevUpgradePageController::currentText() const {
  return upgradeText("devUpgradePageCurrent", "Current version") + QStringLiteral("：") +
         (state.currentVersion ? QString::number(*state.currentVersion) : QStringLiteral("--"));
}

QString DevUpgradePageController::resultTitle() const {
  return upgradeText("devUpgradePageUpgradeTitle", "Firmware Upgrade");
}

// Failure is tested first, since it leaves `remaining` untouched. While counting, the text changes
// with every second, and at 0 it turns into the plain request to restart.
QString DevUpgradePageController::resultText() const {
  if (state.result == Outcome::failed) return failureText();
  if (state.remaining > 0) {
    return upgradeTextWith(
        "devUpgradePageUpgradeSuccess",
        QStringLiteral("Firmware has been uploaded successfully, please wait for %1 seconds and "
                       "restart the instrument to upgrade")
            .arg(state.remaining),
        QString::number(state.remaining));
  }
  return upgradeText("devUpgradePageUpgradeSuccessDone",
                     "Please restart the instrument to upgrade");
}

// The one place where `state` changes. `needsUpdate` is worked out here, so what a caller puts
// into that field is overwritten: current 105 against latest 110 gives true, 110 against 110 gives
// false, and a missing number on either side gives false.
void DevUpgradePageController::setState(State next) {
  // Both numbers known: the comparison, logged when it changes.
  if (next.currentVersion && next.latestVersion) {
    const bool needed = *next.currentVersion < *next.latestVersion;
    // The old state tells whether a comparison existed before. The log line is written for the
    // first one and then only when the answer flips, not on each progress or busy change.
    const bool known = state.currentVersion && state.latestVersion;
    if (!known || needed != state.needsUpdate) {
      LogUtils::i(upgradeTag, QStringLiteral("showUpdate"),
                  needed ? QStringLiteral("需要更新") : QStringLiteral("无需更新"));
    }
    next.needsUpdate = needed;
  } else {
    next.needsUpdate = false;
  }
  // An equal state emits nothing, so bindings are not evaluated again for no change.
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

OwnedTask<> DevUpgradePageController::getSlamVersion() {
  // The scanner can be deleted while the read is waiting; the QPointer turns null then, and the
  // check is repeated after the wait.
  QPointer<SlamDevice> scanner = device;
  if (!scanner) co_return;
  const auto read = co_await scanner->getVersion();
  // The result of the call is dropped on purpose: the number is taken from the scanner itself, and
  // a scanner without one counts as 0.
  static_cast<void>(read);
  if (!scanner) co_return;
  const qint64 version = scanner->version().value_or(0);
  // An unset current version is not equal to 0, so the first reading is stored even when it is 0.
  if (state.currentVersion == version) co_return;
  LogUtils::i(upgradeTag, QStringLiteral("getSlamVersion"),
              scanner->sn.value_or(QString()) + QStringLiteral(" 当前固件版本：") +
                  QString::number(version));
  State next = state;
  next.currentVersion = version;
  setState(next);
}

void DevUpgradePageController::showUpdateDetail() {
  FirmwareTool* release = tool();
  // Without a tool or a change log the dialog still opens, with empty content.
  SlamFirmwareController::showUpdateDialog(
      deps.dialogs, release ? release->softwareVersion().content.value_or(QString()) : QString(),
      upgradeText("changeLog", "Change Log"));
}

void DevUpgradePageController::firmWareUpgrade() {
  detach(upgrade());
}

std::optional<QString> DevUpgradePageController::packageName(const std::optional<QString>& link) {
  if (!link) return QStringLiteral("SLAM.zip");
  return packageFileName(*link);
}

// Each check that fails ends the task after telling the user or the log, and the next press starts
// again from the top. The cheap local check comes first; the scanner is only asked once a proven
// package is on disk.
OwnedTask<> DevUpgradePageController::upgrade() {
  QPointer<SlamDevice> scanner = device;
  QPointer<FirmwareTool> release(tool());
  if (!scanner) co_return;
  const std::optional<QString> name = packageName(state.fileUrl);
  // A refused link gives no name, an empty path and `present` false. That sends the task to the
  // download, so `*name` further down is reached only when a name exists.
  const QString path = name ? deps.documents() + QStringLiteral("/") + *name : QString();
  bool present = name && QFileInfo(path).isFile();
  if (present) {
    LogUtils::e(upgradeTag, QStringLiteral("firmWareUpgrade"),
                QStringLiteral("已下载过固件，校验设备状态。"));
    // A file that is no proven package is deleted here, and then counts as missing.
    bool proven = false;
    // Without a release there is nothing to prove the file against, so `proven` stays false and
    // the file counts as missing.
    if (release) proven = co_await release->getDownloadState();
    if (!scanner) co_return;
    present = proven;
  }
  if (!present) {
    // The task ends after starting the download; it does not go on to the upload by itself.
    co_await downloadFirst();
    co_return;
  }
  // Asks the scanner for a fresh work status. The answer itself is dropped, and the decision below
  // reads the scanner's `state`.
  const auto work = co_await scanner->getWorkStatus();
  static_cast<void>(work);
  if (!scanner) co_return;
  if (scanner->state == DeviceState::Working) {
    SimpleDialogOptions options;
    options.title = upgradeText("firmwareUpgradeTitle", "Firmware");
    options.content = upgradeTextWith(
        "devUpgradePageUpgradeIsWorking",
        QStringLiteral("Can't upgrade upload firmware when SLAM is working, please stop working"),
        QStringLiteral("SLAM"));
    (void)deps.dialogs.showSimpleDialog(DialogType::firmwareUpdateDevice, std::move(options));
    co_return;
  }
  const auto storage = co_await scanner->getStorageStatus();
  if (!scanner) co_return;
  // A failed request and an answer without a reading both become none here, and none ends the task
  // with just the log line.
  const std::optional<StorageStatus> reading = storage ? *storage : std::nullopt;
  LogUtils::e(upgradeTag, QStringLiteral("firmWareUpgrade"),
              scanner->sn.value_or(QString()) + QStringLiteral(" 校验sd卡状态: ") +
                  (reading ? reading->toString() : QStringLiteral("null")));
  if (!reading) co_return;
  // Only status 1 goes on to the upload; any other value shows the storage dialog.
  if (reading->status != 1) {
    LogUtils::e(upgradeTag, QStringLiteral("firmWareUpgrade"),
                QStringLiteral("当前无sd卡，中止升级操作"));
    SimpleDialogOptions options;
    options.title = upgradeText("firmwareUpgradeTitle", "Firmware");
    options.content = upgradeText("devUpgradePageUpgradeNoSdCard",
                                  "The storage not detected! Please turn off the device, insert "
                                  "the storage device, restart and then try again");
    (void)deps.dialogs.showSimpleDialog(DialogType::firmwareUpdateDevice, std::move(options));
    co_return;
  }
  co_await showUpgradeProcess(path, *name);
}

// Starts the package download, unless the computer sits on the scanner's own Wi-Fi, where the user
// is first asked to connect to the Internet.
OwnedTask<> DevUpgradePageController::downloadFirst() {
  QPointer<SlamDevice> scanner = device;
  std::optional<QString> wifi;
  if (deps.currentWifiName) wifi = co_await deps.currentWifiName();
  if (!scanner) co_return;
  const QString ssid = scanner->ssid.value_or(QString()).trimmed();
  // Names are compared trimmed and without regard to case, so "Pellar_01 " matches "PELLAR_01".
  // When the Wi-Fi name is unknown or the scanner has no ssid, the check is skipped and the
  // download goes ahead.
  if (wifi && !ssid.isEmpty() && wifi->trimmed().compare(ssid, Qt::CaseInsensitive) == 0) {
    deps.overlay.showToast(upgradeTextWith(
        "devUpgradePageUpgradeNoFirmware",
        QStringLiteral("Please connect to the Internet and download the firmware file"),
        QStringLiteral("SLAM")));
    co_return;
  }
  FirmwareTool* release = tool();
  if (!release) co_return;
  // The family's tool may differ from the one hooked before. The old hook is cleared, so this
  // page's callback sits on one tool at a time and onClose can find it.
  if (hookedTool && hookedTool != release) hookedTool->onDismiss = {};
  hookedTool = release;
  // Set before showUpdate, so a dismissal right after it is not missed. This hook is what ends the
  // busy state begun below.
  release->onDismiss = bound([this] {
    State next = state;
    next.isBusy = false;
    setState(next);
    deps.overlay.showToast(upgradeTextWith(
        "connectPellar", QStringLiteral("Please connect to SLAM's Wi-Fi"), QStringLiteral("SLAM")));
  });
  State next = state;
  next.isBusy = true;
  setState(next);
  release->showUpdate();
  detach(release->onUpdate());
}

// Wraps uploadPackage with the busy flag, the keep-awake hold and the outcome for the result
// dialog.
OwnedTask<> DevUpgradePageController::showUpgradeProcess(QString path, QString name) {
  LogUtils::e(upgradeTag, QStringLiteral("showUpgradeProcess"),
              QStringLiteral("固件文件名：") + name + QStringLiteral(", 文件路径: ") + path);
  // There is no wait between this test and setting the flag below, so on the UI thread a second
  // press cannot slip in between. The flag is also set while the download from downloadFirst is
  // showing.
  if (state.isBusy) {
    LogUtils::e(upgradeTag, QStringLiteral("showUpgradeProcess"),
                QStringLiteral("正在上传中，忽略点击。"));
    co_return;
  }
  State busy = state;
  busy.isBusy = true;
  setState(busy);
  KeepAwakeHold awake = deps.keepAwake.hold(QStringLiteral("firmware upload"));
  const std::optional<QString> error = co_await uploadPackage(path, name);
  // Runs for success and failure alike, since uploadPackage can return before or after it has put
  // its progress on the overlay.
  uploadHold.release();
  awake.reset();
  // Copied anew after the wait: writing `busy` back would undo whatever changed during the upload,
  // such as a version read that finished meanwhile.
  State done = state;
  done.isBusy = false;
  if (error) {
    LogUtils::e(upgradeTag, QStringLiteral("showUpgradeProcess"),
                failureText() + QStringLiteral(", ") + *error);
    done.result = Outcome::failed;
    setState(done);
    co_return;
  }
  LogUtils::e(upgradeTag, QStringLiteral("showUpgradeProcess"), QStringLiteral("上传成功..."));
  // Stored before the count-down starts, because startCountdown copies `state` and would otherwise
  // carry the busy flag on.
  setState(done);
  startCountdown();
}

// Gives none on success and a reason for the log on failure. The order matters: the folder must
// exist before it is listed, older copies go before the new one arrives, and the digest is checked
// as late as possible.
OwnedTask<std::optional<QString>> DevUpgradePageController::uploadPackage(QString path,
                                                                          QString name) {
  QPointer<SlamDevice> scanner = device;
  if (!scanner) co_return QStringLiteral("the scanner is gone");
  static const NoCurrentScanner noCurrent;
  WebDavOptions options;
  // The helper has no current scanner to fall back on, so this address ties every request below to
  // the page's own scanner.
  options.ip = scanner->ip();
  WebDavHelper helper(noCurrent, options, deps.webDav);
  DClient& client = helper.client();

  const auto root = co_await client.ls(QStringLiteral("/"));
  if (!root) co_return root.error().detail;
  bool hasOta = false;
  for (const FileInfo& entry : *root) {
    hasOta = hasOta || (entry.isDirectory() && entry.name() == QStringLiteral("OTA"));
  }
  if (!hasOta) {
    // Only a folder named exactly "OTA" is the one the scanner installs from.
    const auto made = co_await client.mkdir();
    if (!made) co_return made.error().detail;
    LogUtils::e(upgradeTag, QStringLiteral("showUpgradeProcess"), QStringLiteral("创建OTA目录"));
  }
  const auto listed = co_await client.ls(QStringLiteral("/OTA/"));
  if (!listed) co_return listed.error().detail;
  for (const FileInfo& entry : *listed) {
    // Matches by substring, so with "SLAM.zip" an entry named "SLAM.zip.tmp" is removed as well.
    // Other packages in the folder stay.
    if (!entry.name().contains(name)) continue;
    LogUtils::e(upgradeTag, QStringLiteral("showUpgradeProcess"),
                QStringLiteral("移除OTA目录同名"));
    const auto removed = co_await client.remove(entry.path);
    if (!removed) co_return removed.error().detail;
  }

  // The file may have changed since it was proven: its digest again, right before the upload.
  QPointer<FirmwareTool> release(tool());
  const std::optional<QString> expected =
      release ? release->softwareVersion().md5 : std::optional<QString>();
  const auto digest = co_await getFileMd5(path);
  // A release without an md5, a file that cannot be read and a digest that differs are all
  // refused. Only letter case is ignored, as hex digests may come in either.
  if (!expected || !digest || digest->compare(*expected, Qt::CaseInsensitive) != 0) {
    QFile::remove(path);
    if (release) {
      // With the file gone, the tool checks again, so its download state no longer rests on the
      // deleted package.
      const bool still = co_await release->getDownloadState();
      static_cast<void>(still);
    }
    co_return QStringLiteral("the package does not match the release's md5");
  }

  LogUtils::e(upgradeTag, QStringLiteral("showUpgradeProcess"), QStringLiteral("正在上传固件..."));
  const QString uploading = upgradeText(
      "devUpgradePageUpgrading",
      "The firmware is being uploaded, please do not run the application in the background.");
  // Kept in a member, not a local, so both the progress callback and the release in
  // showUpgradeProcess reach the same hold.
  uploadHold = deps.overlay.holdBusy(QStringLiteral("0.00%\n") + uploading, 0.0);
  // A named local: GCC 12 destroys a closure temporary of a co_await expression twice.
  DavProgress onProgress = bound([this, uploading](qint64 done, qint64 total) {
    // A total of 0 would divide by zero, so such a report is skipped and the overlay keeps its
    // last value. With 1500000 of 6000000 bytes the share is 0.25 and the text starts with
    // "25.00%".
    if (total <= 0) return;
    const double share = static_cast<double>(done) / static_cast<double>(total);
    uploadHold.update(QString::number(share * 100.0, 'f', 2) + QStringLiteral("%\n") + uploading,
                      share);
  });
  const QString remote = QStringLiteral("/OTA/") + name;
  const auto sent = co_await client.uploadFile(path, remote, std::move(onProgress));
  if (!sent) co_return sent.error().detail;
  co_return std::nullopt;
}

void DevUpgradePageController::startCountdown() {
  // Ends a count-down still running from an earlier upload; two chains of timers would make the
  // seconds drop twice as fast.
  stopCountdown();
  State next = state;
  next.result = Outcome::counting;
  next.remaining = restartWaitSeconds;
  setState(next);
  countdownTimer = deps.timers.startSingleShot(std::chrono::seconds(1), [self = QPointer(this)] {
    if (self) self->tick();
  });
}

// One second of the count-down. Each tick arms the next single-shot timer, so 35 falls to 0 in 35
// ticks.
void DevUpgradePageController::tick() {
  // The timer has fired, so its handle is spent; dropping it keeps stopCountdown from cancelling
  // it.
  countdownTimer.reset();
  State next = state;
  next.remaining = std::max(0, next.remaining - 1);
  setState(next);
  // At 0 no further timer is armed. The result stays `counting`, so the dialog remains open with
  // its final text until closeResult.
  if (state.remaining == 0) return;
  countdownTimer = deps.timers.startSingleShot(std::chrono::seconds(1), [self = QPointer(this)] {
    if (self) self->tick();
  });
}

void DevUpgradePageController::stopCountdown() {
  if (countdownTimer) deps.timers.cancel(*countdownTimer);
  countdownTimer.reset();
}

void DevUpgradePageController::closeResult() {
  // The timer stops first, so no tick follows once the result is cleared.
  stopCountdown();
  State next = state;
  next.result = Outcome::none;
  next.remaining = 0;
  setState(next);
}

// Looked up on each call, so a tool replaced in the repository is picked up. Null without a
// scanner, and callers check for it.
FirmwareTool* DevUpgradePageController::tool() const {
  if (!device) return nullptr;
  return deps.firmware.tool(getSlamFirmwareType(*device));
}

}  // namespace veyrun

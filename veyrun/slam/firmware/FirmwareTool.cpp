#include "slam/firmware/FirmwareTool.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/Messages.h"
#include "slam/firmware/FirmwarePackageName.h"
#include "slam/models/FlavorSlam.h"
#include "utils/Detached.h"
#include "utils/FileMd5.h"
#include "utils/log/LogUtils.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

namespace {

const QString firmwareToolTag = QStringLiteral("FirmwareTool");

QString message(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

// Only a regular file is ever deleted: never a folder, never through a symbolic link.
void removeRegularFile(const QString& file) {
  const QFileInfo info(file);
  if (info.isSymLink() || !info.isFile()) return;
  QFile::remove(file);
}

}  // namespace

FirmwareTool::FirmwareTool(SlamFirmwareType type, SoftwareVersion release, FirmwareToolDeps deps,
                           QObject* parent)
    : QObject(parent), type(type), release(std::move(release)), deps(std::move(deps)) {
  if (this->release.fileUrl) setVersion(this->release);
}

FirmwareTool::~FirmwareTool() = default;

std::optional<QString> FirmwareTool::downloadFileName() const {
  if (!isUsablePackageLink(url)) return std::nullopt;
  return packageFileName(*url);
}

QString FirmwareTool::documentsPath(const QString& name) const {
  return QDir(deps.documents()).filePath(name);
}

QString FirmwareTool::nameMark() const {
  const auto descriptor =
      type == SlamFirmwareType::pellar ? FlavorSlam::pellar() : FlavorSlam::sorvik();
  return descriptor.apPrefix.toUpper();
}

void FirmwareTool::setVersion(SoftwareVersion next) {
  release = std::move(next);
  url = release.fileUrl;
  if (path && provenMd5 && release.md5 != provenMd5 && !downloading) {
    // The proven package belongs to an older release.
    removeRegularFile(*path);
    path.reset();
    provenMd5.reset();
  }
}

FirmwareTool::LoadingHold::LoadingHold(FirmwareTool& held) : tool(&held) {
  if (++held.loadingHolds == 1) emit held.changed();
}

void FirmwareTool::LoadingHold::release() {
  const QPointer<FirmwareTool> held = std::exchange(tool, nullptr);
  if (held && --held->loadingHolds == 0) emit held->changed();
}

QCoro::Task<bool> FirmwareTool::getDownloadState() {
  // A package being written is neither judged nor removed: its digest is wrong until the end.
  if (downloading) co_return false;
  QPointer<FirmwareTool> self(this);
  const bool proven = provenMd5 && release.md5 && *provenMd5 == *release.md5;
  if (!path || !QFile::exists(*path) || proven) {
    const auto name = downloadFileName();
    if (!name) co_return false;
    path = documentsPath(*name);
    // A file under the package's name counts only once its digest proved it: a kill or a
    // power cut may have left it short.
    if (!QFileInfo(*path).isFile() || proven) {
      downloaded = QFileInfo(*path).isFile();
      emit changed();
      co_return downloaded;
    }
  }
  const QString checked = *path;
  auto digest = co_await getFileMd5(checked);
  if (!self) co_return false;
  if (digest && release.md5 && *digest == *release.md5) {
    LogUtils::i(firmwareToolTag, QStringLiteral("getDownloadState"),
                firmwareTypeText(type) + QStringLiteral(" Firmware MD5 PASS."));
    downloaded = true;
    provenMd5 = *digest;
  } else {
    LogUtils::e(firmwareToolTag, QStringLiteral("getDownloadState"),
                firmwareTypeText(type) + QStringLiteral(" Firmware MD5 FAILED.Going to Remove"));
    removeRegularFile(checked);
    downloaded = false;
    provenMd5.reset();
    path.reset();
  }
  emit changed();
  co_return downloaded;
}

QCoro::Task<bool> FirmwareTool::isUpgradeNeeded() {
  QPointer<FirmwareTool> self(this);
  const bool present = co_await getDownloadState();
  if (!self) co_return false;
  if (present) co_return false;
  // The walk below may delete marked files; the one being written is among them.
  if (downloading) co_return true;
  const QString mark = nameMark();
  const auto current = downloadFileName();
  const QStringList held = deps.heldPackageNames ? deps.heldPackageNames() : QStringList();
  bool noted = false;
  std::optional<bool> answer;
  const QFileInfoList entries =
      QDir(deps.documents()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& entry : entries) {
    // Folders and links are neither packages nor ever deleted.
    if (entry.isSymLink() || !entry.isFile()) continue;
    const QString name = entry.fileName();
    const QString upper = name.toUpper();
    if (!upper.contains(mark)) continue;
    // A piece file of an unfinished download.
    if (upper.contains(QLatin1String("TEMP"))) break;
    if (!current || name == *current) {
      noted = true;
      continue;
    }
    if (held.contains(name)) continue;
    removeRegularFile(entry.filePath());
    qInfo().noquote() << "isUpdateNeeded, true, delete file";
    answer = true;
    break;
  }
  const bool needed = answer.value_or(!noted);
  LogUtils::i(firmwareToolTag, QStringLiteral("isUpgradeNeeded"), needed);
  co_return needed;
}

void FirmwareTool::showUpdate() {
  if (downloading) {
    // The running download keeps its dialog and its file.
    if (dialog && deps.dialogs) deps.dialogs->open(*dialog);
    return;
  }
  if (!path) {
    if (const auto name = downloadFileName()) path = documentsPath(*name);
  }
  if (path && QFile::exists(*path) && provenMd5 != release.md5) removeRegularFile(*path);
  progressShare = 0.0;
  emit changed();
  dialog = std::make_unique<FirmwareUpdateDialog>(
      FirmwareUpdateDialog::Texts{
          .title = message("firmwareUpgradeTitle", "Firmware"),
          .text = message("firmwareUpgradeDownloading",
                          "Downloading firmware. Please do not run the application in the "
                          "background."),
          .buttonText = message("updateUpdate", "Update"),
      },
      [this] { detach(onUpdate()); });
  if (deps.dialogs) deps.dialogs->open(*dialog);
}

QCoro::Task<> FirmwareTool::onUpdate() {
  // A tap during a check or a download does nothing: the package may be half written.
  if (isLoading() || downloading) co_return;
  QPointer<FirmwareTool> self(this);
  BusyHold checking = deps.toasts.holdBusy(*this);
  LoadingHold loading = holdLoading();
  const auto finishCheck = [&loading, &checking] {
    loading.release();
    checking.release();
  };
  const auto endWithoutLink = [this, &finishCheck] {
    deps.toasts.showToast(message("firmwareUpgradeNoFirmwareLink",
                                  "No need to upgrade or did not get the firmware link. Please "
                                  "connect the network and try again later"));
    finishCheck();
    dismiss();
  };
  if (!isUsablePackageLink(url)) {
    endWithoutLink();
    co_return;
  }
  const bool needed = co_await isUpgradeNeeded();
  if (!self) co_return;
  if (!needed) {
    finishCheck();
    dismiss();
    co_return;
  }
  // A release refresh during the check may have left no usable link.
  const auto name = downloadFileName();
  if (!name) {
    endWithoutLink();
    co_return;
  }
  // A package that has just failed its digest took the path with it.
  path = documentsPath(*name);
  const bool exists = QFileInfo(*path).isFile();
  finishCheck();
  if (exists) {
    dismiss();
    co_return;
  }
  co_await startDownload();
}

QCoro::Task<> FirmwareTool::startDownload() {
  if (downloading) co_return;
  QPointer<FirmwareTool> self(this);
  if (!path || !isUsablePackageLink(url)) {
    failed(TransferError{.kind = TransferErrorKind::protocol,
                         .message = QStringLiteral("no usable package link")});
    co_return;
  }
  downloading = true;
  progressShare = progressShare.value_or(0.0);
  emit changed();
  awake = deps.keepAwake.hold(QStringLiteral("firmware download"));
  // Exactly one of the outcomes below runs; the callbacks fire before the task ends.
  std::optional<DownloadFault> fault;
  bool success = false;
  RangeDownloadCallbacks callbacks{
      .onFail = [&fault](const DownloadFault& error) { fault = error; },
      .onProgress =
          [self](qint64 received, qint64 total) {
            if (self) self->reportProgress(received, total);
          },
      .onSuccess = [&success] { success = true; },
  };
  auto result = co_await rangeDownload(*url, *path, CancelToken(), std::move(callbacks),
                                       release.md5.value_or(QString()), deps.timeouts);
  if (!self) co_return;
  if (!result) fault = result.error();
  if (success && !fault) {
    succeeded();
  } else {
    failed(fault.value_or(DownloadFault(TransferError{.kind = TransferErrorKind::network,
                                                      .message = QStringLiteral("no outcome")})));
  }
}

void FirmwareTool::reportProgress(qint64 received, qint64 total) {
  if (total <= 0) return;
  progressShare = static_cast<double>(received) / static_cast<double>(total);
  if (dialog) dialog->setProgress(*progressShare);
  emit changed();
}

void FirmwareTool::succeeded() {
  // The package is whole before anyone hears of it: a listener that judges it must not find
  // it still being written.
  downloading = false;
  progressShare = 0.0;
  awake.reset();
  if (onSuccess) onSuccess();
  dismiss();
  emit changed();
}

void FirmwareTool::failed(const DownloadFault& fault) {
  deps.toasts.showToast(isDigestFault(fault)
                            ? message("firmwareUpgradeDownloadMd5Error",
                                      "Failed to download firmware: Md5 validation error.")
                            : message("firmwareUpgradeDownloadError",
                                      "Failed to download firmware, please try again later"));
  downloading = false;
  emit changed();
  LogUtils::e(firmwareToolTag, QStringLiteral("startDownload"),
              QStringLiteral("Download Failed, ") + downloadFaultText(fault));
  if (onFail) onFail();
  dismiss();
  awake.reset();
}

void FirmwareTool::dismiss() {
  if (dialog) {
    if (deps.dialogs) deps.dialogs->close(*dialog);
    // The dialog may be the caller of this very call: it goes on a later turn.
    dialog.release()->deleteLater();
  }
  if (onDismiss) onDismiss();
}

}  // namespace veyrun

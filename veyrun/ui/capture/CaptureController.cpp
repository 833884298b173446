/*
 * Takes a test shot and prepares its pictures for the capture page. runToCapture keeps the loading
 * flag up while it captures, lets the device settle, downloads the pictures and opens the page; a
 * failed shot ends in a toast, a failed download only in an empty slide source. captureState
 * doubles as the lock: capture refuses to start while it reads capturing, and leaves it idle,
 * success or failed. The device is held through a QPointer and tested again after a wait before it
 * is used.
 */
#include "ui/capture/CaptureController.h"

#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "app/Messages.h"
#include "slam/controllers/ToastLayer.h"
#include "ui/capture/TimerSleep.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString captureLogTag = QStringLiteral("StandByPage");
const QString captureDownloadTag = QStringLiteral("CaptureController");
// Pictures are checked at this size; the page decodes them at its frame's size.
constexpr int captureProbeEdge = 64;

QString operationFailedText() {
  return Messages::text(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!"));
}

QString captureDavErrorText(const Error<DavError>& error) {
  return QStringLiteral("WebDAV download failed (kind %1, status %2) %3")
      .arg(int(error.code.kind))
      .arg(error.code.status)
      .arg(error.detail);
}

// A JPEG that stops short has no end marker; padding after it is allowed.
bool captureEndsAsJpeg(QFile& file) {
  constexpr qint64 tail = 64;
  const qint64 size = file.size();
  // A 5000-byte file is read from offset 4936, a 40-byte one from its start.
  if (!file.seek(size > tail ? size - tail : 0)) return false;
  QByteArray bytes = file.read(tail);
  while (!bytes.isEmpty() && (bytes.back() == '\0' || bytes.back() == '\n')) bytes.chop(1);
  // The marker has to lie in those last 64 bytes, so at most 62 bytes of zero or newline padding
  // may follow it.
  return bytes.endsWith(QByteArray("\xFF\xD9", 2));
}

}  // namespace

CaptureController::CaptureController(SlamDevice& device, CaptureDeps deps, QObject* parent)
    : QObject(parent), device(&device), deps(std::move(deps)) {}

std::optional<CameraType> CaptureController::cameraFor(SlamDeviceType type) {
  if (type == SlamDeviceType::quillon || type == SlamDeviceType::tormund) return CameraType::color;
  return std::nullopt;
}

QStringList CaptureController::snapFilesFor(SlamDeviceType type) {
  // There is no default case, so a compiler can warn about a model added to the enum but not here.
  // An unknown model has no pictures and so no slides.
  switch (type) {
    case SlamDeviceType::pellar:
      return {QStringLiteral("/camera_catch_photo_0.jpeg"),
              QStringLiteral("/camera_catch_photo_1.jpeg"),
              QStringLiteral("/camera_catch_photo_2.jpeg")};
    case SlamDeviceType::quillon:
      return {QStringLiteral("/snap/corcam_1.jpg"), QStringLiteral("/snap/corcam_2.jpg")};
    case SlamDeviceType::tormund:
      return {QStringLiteral("/snap/corcam.jpg")};
    case SlamDeviceType::sorvik:
      return {QStringLiteral("/snap/corcam.jpg"), QStringLiteral("/snap/optcam.jpg")};
    case SlamDeviceType::unknown:
      break;
  }
  return {};
}

bool CaptureController::isShowable(const QString& path, qint64 maxBytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Checked before decoding, so an empty or oversized file never reaches the image reader.
  if (file.size() <= 0 || file.size() > maxBytes) return false;
  QImageReader reader(&file);
  const QByteArray format = reader.format();
  // No format means no image handler recognised the content, whatever the file is called.
  if (format.isEmpty()) return false;
  const QSize size = reader.size();
  if (size.isEmpty()) return false;
  // The decode is a test only, so it is kept small: 4000 by 3000 becomes 64 by 48.
  reader.setScaledSize(size.scaled(captureProbeEdge, captureProbeEdge, Qt::KeepAspectRatio));
  if (reader.read().isNull()) return false;
  // A JPEG decoder can return a picture from a truncated file, so a successful read alone doesn't
  // prove that the file is whole.
  return format != "jpeg" || captureEndsAsJpeg(file);
}

void CaptureController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void CaptureController::setCaptureState(CaptureState next) {
  State changed = state;
  changed.captureState = next;
  setState(changed);
}

void CaptureController::toCapture() {
  static_cast<void>(runToCapture());
}

OwnedTask<> CaptureController::runToCapture() {
  if (state.captureState == CaptureState::capturing) {
    // The running shot keeps its spinner; this one is only refused.
    const tl::expected<bool, QString> refused = co_await capture();
    if (!refused) deps.toasts.showToast(refused.error());
    co_return;
  }
  State loading = state;
  loading.isLoading = true;
  setState(loading);
  std::optional<QString> failure;
  const tl::expected<bool, QString> captured = co_await capture();
  if (!captured) {
    failure = captured.error();
  } else if (!*captured) {
    // The call itself worked, but the device reported that no shot was taken.
    failure = operationFailedText();
  } else {
    co_await TimerSleep{deps.timers, deps.captureSettle};
    co_await downloadImages();
    co_await TimerSleep{deps.timers, deps.downloadedWait};
    // Reached even when downloads failed; those slides have an empty source and show the failure
    // box.
    if (deps.openCapturePage) deps.openCapturePage();
  }
  if (failure) {
    LogUtils::e(captureLogTag, QStringLiteral("toCapture"),
                QStringLiteral("试拍失败: ") + *failure);
    deps.toasts.showToast(*failure);
  }
  // Copied afresh, because capture and downloadImages have changed the state since `loading` was
  // made; reusing that copy would undo the picture lists.
  State done = state;
  done.isLoading = false;
  setState(done);
}

OwnedTask<tl::expected<bool, QString>> CaptureController::capture() {
  if (state.captureState == CaptureState::capturing || !device) {
    co_return tl::unexpected(operationFailedText());
  }
  // Set before the first wait, so a second call made during it is refused.
  setCaptureState(CaptureState::capturing);
  const auto cameraOn = co_await device->getIsCameraOn();
  // The device may have gone during the wait. A failed query, an answer without a value and
  // cameras that are off all give the same message.
  if (!device || !cameraOn || !*cameraOn || !**cameraOn) {
    setCaptureState(CaptureState::idle);
    co_return tl::unexpected(Messages::text(
        QStringLiteral("captureCameraOff"),
        QStringLiteral(
            "Operation failed! The device cameras are turned off, please turn them on.")));
  }
  const auto result = co_await device->capture(cameraFor(device->deviceType()));
  if (!result) {
    LogUtils::e(captureLogTag, QStringLiteral("toCapture"),
                QStringLiteral("试拍失败: ") + result.error().detail);
    setCaptureState(CaptureState::idle);
    co_return tl::unexpected(operationFailedText());
  }
  setCaptureState(*result ? CaptureState::success : CaptureState::failed);
  co_return *result;
}

OwnedTask<> CaptureController::downloadImages() {
  State cleared = state;
  // Emptied first so the previous shot's pictures aren't listed while the new ones load, or when
  // the device has gone.
  cleared.imagePaths.clear();
  cleared.slideSources.clear();
  setState(cleared);
  if (!device) co_return;
  const QStringList files = snapFilesFor(device->deviceType());
  // Every picture is asked for at once; each slide waits for its own.
  std::vector<QCoro::Task<std::optional<QString>>> downloads;
  downloads.reserve(std::size_t(files.size()));
  for (const QString& file : files) downloads.push_back(download(file));
  for (auto& pending : downloads) {
    const std::optional<QString> fetched = co_await std::move(pending);
    // The result isn't needed: download removes the old file before each attempt, so isShowable
    // can judge by what is on disk now.
    static_cast<void>(fetched);
  }
  State listed = state;
  // Failed pictures are listed too, which keeps both lists in step: if the second of two fails,
  // there are two paths and the second source is "".
  listed.imagePaths = getPaths(files);
  for (const QString& path : listed.imagePaths) {
    listed.slideSources.push_back(
        isShowable(path, deps.maxSnapBytes) ? QUrl::fromLocalFile(path).toString() : QString());
  }
  setState(listed);
}

QStringList CaptureController::getPaths(const QStringList& remotePaths) const {
  QStringList paths;
  for (const QString& remote : remotePaths) paths.push_back(getSnapCacheFile(remote));
  return paths;
}

QString CaptureController::getSnapCacheFile(const QString& remotePath) const {
  // Only the last segment is kept, so names within one model's list must differ or their downloads
  // would overwrite each other.
  const QString name = remotePath.section(QLatin1Char('/'), -1);
  return QDir(deps.cacheFolder).filePath(QString::fromLatin1(snapFolder) + QLatin1Char('/') + name);
}

OwnedTask<std::optional<QString>> CaptureController::download(QString remotePath) {
  const QString local = getSnapCacheFile(remotePath);
  for (int attempt = 1; attempt <= deps.attempts; ++attempt) {
    if (!device) co_return std::nullopt;
    // A picture left from an earlier shot must not pass for this one when the download fails.
    QFile::remove(local);
    QDir().mkpath(QFileInfo(local).absolutePath());
    // Made anew for each attempt, so a retry uses the address the device has by then.
    const std::unique_ptr<DClient> client = WebDavHelper::sdcard(device->ip(), deps.webDav);
    const DavResult<void> fetched = co_await client->download(remotePath, local);
    if (fetched) co_return local;
    LogUtils::e(captureDownloadTag, QStringLiteral("downloadImage"),
                captureDavErrorText(fetched.error()));
    // Follows each failed attempt, the last included: by default three failures wait 1500 ms in
    // total.
    co_await TimerSleep{deps.timers, deps.retryWait};
  }
  co_return std::nullopt;
}

}  // namespace veyrun

/*
 * Reads the calibration file on a scanner over WebDAV and replaces it with the local copy kept
 * under the serial number's folder. read() lists the root folder, picks one entry, downloads it
 * and stores its version in the cache when that changed. write() uploads under a staged name,
 * moves the upload onto the final name and then calls read(), so success is judged by what the
 * scanner returns and not by the upload alone. Each operation opens its own file-service client.
 */
#include "slam/helper/SlamCalibTool.h"

#include <QDir>
#include <QFile>

#include "slam/controllers/SlamDevice.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString toolTag = QStringLiteral("CalibrationHelper");

// The calibration client always names its scanner, so no current scanner is asked for.
class NoCurrentScanner final : public WebDavScannerSource {
 public:
  std::optional<WebDavScanner> currentScanner() const override { return std::nullopt; }
};

tl::unexpected<Error<CalibErrorCode>> serviceFailure(const QString& what,
                                                     const Error<DavError>& error) {
  // Only a response carries an HTTP status; other kinds of error read as "no answer". A listing
  // refused with 404 gives "listing of / failed: HTTP 404".
  const QString status = error.code.kind == DavErrorKind::response
                             ? QStringLiteral("HTTP %1").arg(error.code.status)
                             : QStringLiteral("no answer");
  return failure(CalibErrorCode::fileService, what + QStringLiteral(" failed: ") + status);
}

// A new file on its way in, beside the scanner's own: never the scanner's calibration.
const QString stagedSuffix = QStringLiteral(".uploading");

// The scanner's calibration file among the root entries: the exact name first, then a name
// holding the base name, then any YAML file; never a folder or a staged file.
std::optional<QString> calibrationEntry(const std::vector<FileInfo>& entries,
                                        const QString& baseName) {
  const QString exact = baseName + QStringLiteral(".yaml");
  // Each call goes through the whole list for one rule, so a better match late in the list wins
  // over a weaker one at its start. With base name "calib", the entries "other.yaml",
  // "calib_2.yaml" and "calib.yaml" give "calib.yaml"; without that last one, "calib_2.yaml".
  const auto first = [&entries](const auto& fits) -> std::optional<QString> {
    for (const FileInfo& entry : entries) {
      // A staged name such as "calib.yaml.uploading" holds both the base name and ".yaml", so the
      // two looser rules would take a half-finished upload for the calibration file without this
      // test.
      if (entry.isDirectory() || entry.name().endsWith(stagedSuffix)) continue;
      if (fits(entry.name())) return entry.name();
    }
    return std::nullopt;
  };
  if (auto found = first([&](const QString& name) { return name == exact; })) return found;
  if (auto found = first([&](const QString& name) { return name.contains(baseName); })) {
    return found;
  }
  return first([](const QString& name) { return name.contains(QStringLiteral(".yaml")); });
}

}  // namespace

CalibTarget CalibTarget::of(const SlamDevice& device) {
  return {.ip = device.ip(), .type = device.deviceType(), .sn = device.sn};
}

SlamCalibTool::SlamCalibTool(CalibVersionCache& cache, QString documents, WebDavSettings settings)
    : cache(cache), documents(std::move(documents)), settings(std::move(settings)) {}

std::unique_ptr<WebDavHelper> SlamCalibTool::newWebdav(const QString& ip) const {
  // Static, so that it outlives every helper handed out to callers.
  static const NoCurrentScanner noScanner;
  return std::make_unique<WebDavHelper>(
      noScanner,
      WebDavOptions{.ip = ip,
                    .username = settings.calibrationAccount.username,
                    .password = settings.calibrationAccount.password},
      settings);
}

// The coroutines here take their parameters by value: the frame then owns them across each
// co_await, when a caller's temporaries may be gone.
QCoro::Task<CalibResult<std::optional<QString>>> SlamCalibTool::downloadFromWebdav(
    CalibTarget device, QString serial, QString remotePath) {
  const auto folder = CalibBase::getOrCreateCalibDir(documents, serial);
  if (!folder) co_return tl::unexpected(folder.error());
  // The local name follows from the model and not from remotePath, so whatever the file is called
  // on the scanner, it lands under the same local name.
  const QString local = QDir(*folder).filePath(CalibBase::getCalibFileNameOnDevice(device.type));
  const std::unique_ptr<WebDavHelper> dav = newWebdav(device.ip);
  const DavResult<void> fetched =
      co_await dav->client().download(remotePath, local, {}, CalibBase::maxCalibFileBytes);
  if (!fetched && fetched.error().code.kind == DavErrorKind::tooLarge) {
    // Unreadable, as a file that does not parse: the local copy stays as it was.
    LogUtils::e(
        toolTag, QStringLiteral("read"),
        remotePath +
            QStringLiteral(" is larger than %1 bytes, not read").arg(CalibBase::maxCalibFileBytes));
    co_return std::optional<QString>();
  }
  if (!fetched)
    co_return serviceFailure(QStringLiteral("download of ") + remotePath, fetched.error());
  co_return std::optional<QString>(local);
}

QCoro::Task<CalibResult<CalibReading>> SlamCalibTool::read(CalibTarget device, QString serial) {
  // The serial number becomes a folder name further on, so an unfit one is turned away before any
  // request is made.
  if (!CalibBase::isSafeSerial(serial)) {
    co_return failure(CalibErrorCode::badSerial,
                      QStringLiteral("serial number unfit for a folder"));
  }
  const std::unique_ptr<WebDavHelper> dav = newWebdav(device.ip);
  const DavResult<std::vector<FileInfo>> listed = co_await dav->client().ls(QStringLiteral("/"));
  if (!listed) co_return serviceFailure(QStringLiteral("listing of /"), listed.error());
  const QString baseName = CalibBase::getCalibFileNameByDeviceType(device.type);
  const std::optional<QString> entry = calibrationEntry(*listed, baseName);
  // The version starts as "no file" (-2), becomes -1 once an entry was found and its download gave
  // no service error, and takes the file's own number only after a successful parse. A file that
  // is too large or does not parse thus ends at -1 with an empty fileSerial.
  qint64 version = -2;
  QString fileSerial;
  if (entry) {
    const CalibResult<std::optional<QString>> local =
        co_await downloadFromWebdav(device, serial, QStringLiteral("/") + *entry);
    if (!local) co_return tl::unexpected(local.error());
    version = -1;
    if (*local) {
      const auto facts = co_await CalibBase::readCalibFileAside(**local);
      if (facts) {
        version = facts->version;
        fileSerial = facts->serial;
      }
    }
  } else {
    LogUtils::i(toolTag, QStringLiteral("read"), serial + QStringLiteral(" 设备无标定文件"));
  }
  // The record is fetched after the last co_await, so a change made to it while the download ran
  // is not overwritten with older values.
  CalibVersion record = cache.getLocalCalibVersionOfDevice(serial);
  // The cache is written only on a difference: a cached 3 against 4 on the scanner is stored, 4
  // against 4 is not.
  if (record.currentVersion != version) {
    record.currentVersion = version;
    cache.setLocalCalibVersion(record);
    LogUtils::i(toolTag, QStringLiteral("read"),
                serial + QStringLiteral(" 设备标定文件已获取。") + record.toString());
  }
  co_return CalibReading{.record = record, .fileSerial = fileSerial};
}

QCoro::Task<CalibResult<bool>> SlamCalibTool::write(CalibTarget device, QString serial) {
  const auto folder = CalibBase::getOrCreateCalibDir(documents, serial);
  if (!folder) co_return tl::unexpected(folder.error());
  const QString baseName = CalibBase::getCalibFileNameByDeviceType(device.type);
  const QString local = QDir(*folder).filePath(baseName + QStringLiteral(".yaml"));
  // Without a local file nothing is uploaded; the call goes straight to reading the scanner and
  // comparing versions.
  if (QFile::exists(local)) {
    const auto facts = CalibBase::readCalibFile(local);
    // Refusal needs two known serial numbers that differ. When the file does not parse or names
    // none, or the controller knows none, this test does not stop the write.
    if (facts && !facts->serial.isEmpty() && device.sn && facts->serial != *device.sn) {
      LogUtils::e(toolTag, QStringLiteral("write"),
                  serial + QStringLiteral(" 标定文件属于另一台设备 ") + facts->serial +
                      QStringLiteral(", 不写入"));
      co_return false;
    }
    LogUtils::i(toolTag, QStringLiteral("write"),
                serial + QStringLiteral(" 标定文件存在,删除原有文件"));
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly)) {
      co_return failure(CalibErrorCode::folder, QStringLiteral("cannot read ") + local);
    }
    const QByteArray bytes = file.readAll();
    // The target has the exact name that calibrationEntry() looks for first. If the scanner's old
    // file went by another name, it stays there, and the reading below still picks the new one.
    const QString target = QStringLiteral("/") + baseName + QStringLiteral(".yaml");
    const QString staged = target + stagedSuffix;
    const std::unique_ptr<WebDavHelper> dav = newWebdav(device.ip);
    DClient& client = dav->client();
    // The old file stays until the new one is on the scanner in full, and then gives way to it
    // in one request: a kill or a dropped link at any step leaves the old file or the new.
    const DavResult<void> uploaded = co_await client.upload(bytes, staged);
    if (!uploaded) {
      // Removes what a broken upload may have left. Should that fail too, the remainder is
      // harmless to read(), which skips staged names.
      const DavResult<void> cleaned = co_await client.remove(staged);
      (void)cleaned;  // a scanner that failed the upload may fail this too
      LogUtils::e(toolTag, QStringLiteral("write"),
                  serial + QStringLiteral(" 标定文件上传失败, 原有文件保留"));
      co_return false;
    }
    const DavResult<void> moved = co_await client.replace(staged, target);
    // A failed move reaches the caller as an error, unlike a failed upload, which gives false.
    if (!moved) co_return serviceFailure(QStringLiteral("move onto ") + target, moved.error());
  }
  const CalibResult<CalibReading> reading = co_await read(device, serial);
  if (!reading) co_return tl::unexpected(reading.error());
  const CalibVersion& record = reading->record;
  // Compares the record's own version with the one just read from the scanner: 5 and 5 give true,
  // while 5 against 4, -1 or -2 gives false.
  if (record.version == record.currentVersion) {
    LogUtils::i(toolTag, QStringLiteral("write"),
                serial + QStringLiteral(" 标定文件已更新, 版本%1").arg(record.version));
    co_return true;
  }
  LogUtils::i(toolTag, QStringLiteral("write"),
              serial + QStringLiteral(" 标定文件未更新, 当前版本%1").arg(record.currentVersion));
  co_return false;
}

}  // namespace veyrun

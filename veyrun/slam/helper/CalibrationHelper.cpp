/*
 * Brings the cloud's calibration files into the local folders and records their versions in the
 * cache. An update runs performUpdate, which has downloadAllFromServer start one detached
 * downloadFromServer per scanner. Each of these asks the cloud for an address, fetches the file,
 * reads its version and stores it if it changed. The callers share one helper, set by install and
 * handed out by getInstance.
 */
#include "slam/helper/CalibrationHelper.h"

#include <QDir>
#include <QVariantMap>

#include "slam/controllers/SlamDevice.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString helperTag = QStringLiteral("CalibrationHelper");

// Built on first use, so it does not depend on the order in which static objects are set up.
std::unique_ptr<CalibrationHelper>& installed() {
  static std::unique_ptr<CalibrationHelper> helper;
  return helper;
}

}  // namespace

QCoro::Task<CloudReply> getCalibUpgrade(CloudHttpClient& cloud, QString serial) {
  return cloud.get(QString::fromLatin1(calibUpgradePath),
                   QVariantMap{{QStringLiteral("serial_no"), std::move(serial)}});
}

// Inside the initializers `deps` is the parameter, not the member. `versions` must stay declared
// before `calibTool`, which is constructed with it.
CalibrationHelper::CalibrationHelper(CalibrationHelperDeps deps)
    : FrequencyControlledUpdater(std::chrono::seconds(30), deps.clock),
      deps(deps),
      versions(deps.preferences),
      calibTool(versions, deps.documents, deps.webDav),
      fetcher(deps.downloadInactivity) {}

void CalibrationHelper::install(std::unique_ptr<CalibrationHelper> helper) {
  // Destroys a helper installed earlier, so pointers that getInstance gave out for it end here.
  installed() = std::move(helper);
}

QCoro::Task<CalibrationHelper*> CalibrationHelper::getInstance() {
  CalibrationHelper* helper = installed().get();
  if (helper) helper->versions.getLocalCalibVersions();
  co_return helper;
}

void CalibrationHelper::setDeviceList(QList<std::shared_ptr<SlamDevice>> devices) {
  deviceList = std::move(devices);
  markNeedUpdate();
}

QCoro::Task<> CalibrationHelper::performUpdate() {
  // The update is over once the downloads are started; their errors go to the log and not to the
  // updater.
  downloadAllFromServer();
  co_return;
}

void CalibrationHelper::downloadAllFromServer() {
  // Unset until the first setDeviceList; an empty list passes and starts nothing.
  if (!deviceList) return;
  for (const auto& device : *deviceList) {
    if (!device || !device->sn || device->sn->isEmpty()) continue;
    // The lambda captures nothing on purpose: its object is gone after this statement, while the
    // parameters live on in the coroutine's frame across each co_await. `self` must outlive the
    // download.
    detach([](CalibrationHelper* self, QString serial) -> QCoro::Task<> {
      const auto done = co_await self->downloadFromServer(serial);
      // Only folder and fetch errors arrive here; a refused request or bad address was logged
      // inside and came back as an empty value.
      if (!done) {
        LogUtils::e(helperTag, QStringLiteral("downloadFromServer"),
                    serial + QStringLiteral(" ") + done.error().detail);
      }
    }(this, *device->sn));
  }
}

SlamDeviceType CalibrationHelper::getDeviceType(const QString& serial) const {
  return deps.deviceTypeOf ? deps.deviceTypeOf(serial) : SlamDeviceType::unknown;
}

QCoro::Task<CalibResult<std::optional<qint64>>> CalibrationHelper::downloadFromServer(
    QString serial, std::function<void()> onFail) {
  // Made before the request, so a serial number without a usable folder costs no network call.
  const auto folder = CalibBase::getOrCreateCalibDir(deps.documents, serial);
  if (!folder) co_return tl::unexpected(folder.error());
  const CloudReply reply = co_await getCalibUpgrade(deps.cloud, serial);
  if (!reply.isSuccess) {
    LogUtils::e(helperTag, QStringLiteral("downloadFromServer"),
                QStringLiteral("请求失败,") + reply.message + QStringLiteral(", ") +
                    QString::number(reply.code));
    // Runs for a refused request only, not for an unusable address or a failed fetch.
    if (onFail) onFail();
    co_return std::nullopt;
  }
  CalibVersion record = versions.getLocalCalibVersionOfDevice(serial);
  const auto url = calibFileUrlOf(reply.data);
  if (!url) {
    LogUtils::e(helperTag, QStringLiteral("downloadFromServer"),
                serial + QStringLiteral(" ") + url.error().detail);
    // Reported as an empty value, like a scanner without a file; the cached version stays as it
    // was.
    co_return std::nullopt;
  }
  if (!*url) {
    LogUtils::i(helperTag, QStringLiteral("downloadFromServer"),
                serial + QStringLiteral(" 该设备无标定文件"));
    co_return std::nullopt;
  }
  const QString target = QDir(*folder).filePath(
      CalibBase::getCalibFileNameByDeviceType(getDeviceType(serial)) + QStringLiteral(".yaml"));
  // An address may carry an account; the log never does.
  LogUtils::i(
      helperTag, QStringLiteral("downloadFromServer"),
      serial + QStringLiteral(" 下载标定文件") + (*url)->toDisplayString(QUrl::RemoveUserInfo));
  const CalibResult<int> status = co_await fetcher.fetch(**url, target);
  if (!status) co_return tl::unexpected(status.error());
  // Stays -1 for a status other than 200 or a file that does not read, and that -1 goes into the
  // cache as well.
  qint64 version = -1;
  if (*status == 200) {
    LogUtils::i(helperTag, QStringLiteral("downloadFromServer"),
                serial + QStringLiteral(" 下载标定文件成功"));
    const auto facts = co_await CalibBase::readCalibFileAside(target);
    version = facts ? facts->version : -1;
  }
  // The cache may have changed while the download ran.
  record = versions.getLocalCalibVersionOfDevice(serial);
  // Written only on a change: with 5 cached, a file of version 7 is stored, and fetching it again
  // writes nothing.
  if (record.version != version) {
    record.version = version;
    versions.setLocalCalibVersion(record);
  }
  co_return version;
}

}  // namespace veyrun

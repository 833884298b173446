/*
 * Holds the releases in memory as a JSON object and mirrors it to disk. init() must run first: it
 * sets the path and loads the entries, and until then save() does nothing, so changes last only
 * for the run. Reads are served from memory, and each set writes the whole object.
 */
#include "slam/firmware/SlamFirmwareStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include "app/AppFolders.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

namespace {
const QString storeTag = QStringLiteral("SlamFirmwareStore");
}  // namespace

SlamFirmwareStore& SlamFirmwareStore::instance() {
  static SlamFirmwareStore store;
  return store;
}

QCoro::Task<tl::expected<void, QString>> SlamFirmwareStore::init() {
  const QString folder = AppFolders::current().appSupport;
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    co_return tl::unexpected(
        QStringLiteral("no application-support folder for the firmware store"));
  }
  path = QDir(folder).filePath(QString::fromLatin1(fileName));
  // Cleared first, so the early returns below leave an empty store, also when init() runs a second
  // time.
  entries = {};
  QFile file(path);
  // No file is the normal first start, so it succeeds without a log line.
  if (!file.exists()) co_return tl::expected<void, QString>{};
  if (!file.open(QIODevice::ReadOnly)) {
    LogUtils::e(storeTag, QStringLiteral("init"), QStringLiteral("cannot read ") + path);
    co_return tl::expected<void, QString>{};
  }
  QJsonParseError error{};
  const auto document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    LogUtils::e(storeTag, QStringLiteral("init"),
                QStringLiteral("the firmware store is not a JSON object; starting empty"));
    // Still a success: the app starts without known releases, and the next save replaces the file.
    co_return tl::expected<void, QString>{};
  }
  entries = document.object();
  co_return tl::expected<void, QString>{};
}

std::optional<SoftwareVersion> SlamFirmwareStore::getSoftwareVersion(SlamFirmwareType type) const {
  // A missing entry and one that is not a text both give an empty string here.
  const QString text = entries.value(firmwareKey(type)).toString();
  if (text.isEmpty()) return std::nullopt;
  const auto document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isObject()) return std::nullopt;
  auto release = SoftwareVersion::fromMap(document.object());
  if (!release) {
    LogUtils::e(storeTag, QStringLiteral("getSoftwareVersion"),
                firmwareKey(type) + QStringLiteral(" does not read: ") + release.error().detail);
    return std::nullopt;
  }
  return *release;
}

void SlamFirmwareStore::setSoftwareVersion(SlamFirmwareType type,
                                           const std::optional<SoftwareVersion>& release) {
  if (release) {
    // The release is stored as JSON text inside the outer object, so one unreadable entry does not
    // spoil the others.
    entries.insert(
        firmwareKey(type),
        QString::fromUtf8(QJsonDocument(release->toMap()).toJson(QJsonDocument::Compact)));
  } else {
    entries.remove(firmwareKey(type));
  }
  save();
}

void SlamFirmwareStore::save() const {
  if (path.isEmpty()) return;
  QSaveFile file(path);
  // The data goes to a temporary file that commit() moves into place. If a step fails, the commit
  // does not happen and the previous file remains.
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(entries).toJson()) < 0 ||
      !file.commit()) {
    LogUtils::e(storeTag, QStringLiteral("save"), QStringLiteral("cannot write ") + path);
  }
}

}  // namespace veyrun

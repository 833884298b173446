/*
 * Names, locates and reads local calibration files, and keeps the version record of each serial
 * number in memory and in a preference. Reading is split in two: loadCalibFile does the file work
 * without logging, so it can run on a worker thread, and logged then reports the outcome on the
 * caller's side. The blocking and the awaitable reader share both halves and so give the same
 * results and log lines. The cache goes through slotOf for every lookup, which keeps one record
 * per serial number; stored records appear in it only after getLocalCalibVersions.
 */
#include "slam/helper/CalibBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "app/Preferences.h"
#include "slam/models/FlavorSlam.h"
#include "utils/FileUtils.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString calibTag = QStringLiteral("CalibrationHelper");

}  // namespace

QString CalibBase::getCalibFileNameByDeviceType(SlamDeviceType type) {
  return type == SlamDeviceType::pellar ? FlavorSlam::pellar().calibFileName
                                        : FlavorSlam::sorvik().calibFileName;
}

QString CalibBase::getCalibFileNameOnDevice(SlamDeviceType type) {
  return getCalibFileNameByDeviceType(type) + QStringLiteral("_back_up.yaml");
}

bool CalibBase::isSafeSerial(const QString& serial) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
  return pattern.match(serial).hasMatch();
}

CalibResult<QString> CalibBase::getOrCreateCalibDir(const QString& documents,
                                                    const QString& serial) {
  if (!isSafeSerial(serial)) {
    return failure(
        CalibErrorCode::badSerial,
        QStringLiteral("serial number unfit for a folder name: ") +
            QString::fromLatin1(QJsonDocument(QJsonArray{serial}).toJson(QJsonDocument::Compact)));
  }
  const auto root =
      FileUtils::getOrCreateDir(QDir(documents).filePath(QStringLiteral("calibration")));
  // Both folder steps report the same code; the detail taken from FileUtils tells them apart.
  if (!root) return failure(CalibErrorCode::folder, root.error().detail);
  const auto folder = FileUtils::getOrCreateDir(QDir(*root).filePath(serial));
  if (!folder) return failure(CalibErrorCode::folder, folder.error().detail);
  // A link planted in place of the folder must not lead outside.
  const QString canonicalRoot = QFileInfo(*root).canonicalFilePath();
  const QString canonical = QFileInfo(*folder).canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist; without the first test the prefix
  // would shrink to "/" and match any absolute path. The added slash keeps a sibling out:
  // "/d/calibration_old/A1" starts with "/d/calibration" but not with "/d/calibration/".
  if (canonicalRoot.isEmpty() || !canonical.startsWith(canonicalRoot + u'/')) {
    return failure(CalibErrorCode::folder, QStringLiteral("calibration folder leaves ") + *root);
  }
  // The path as built is returned, not the canonical one, which serves only for the comparison.
  return *folder;
}

namespace {

// What the caller's log says of a file.
struct CalibFileRead {
  // Tells a missing file from an unreadable one: both carry the error notYaml, but logged words
  // them differently.
  bool exists = false;
  Result<CalibFileFacts, CalibYamlError> facts;
};

// Touches nothing but the file: it runs on any thread.
CalibFileRead loadCalibFile(const QString& path) {
  QFile file(path);
  if (!file.exists()) return {false, failure(CalibYamlError::notYaml, QStringLiteral("missing"))};
  if (!file.open(QIODevice::ReadOnly)) {
    return {true, failure(CalibYamlError::notYaml, file.errorString())};
  }
  // One byte past the bound tells a larger file, however its size is reported.
  const QByteArray bytes = file.read(CalibBase::maxCalibFileBytes + 1);
  // A file of exactly 1048576 bytes is still parsed; one byte more fills the read to 1048577 and
  // is refused.
  if (bytes.size() > CalibBase::maxCalibFileBytes) {
    return {true,
            failure(CalibYamlError::notYaml,
                    QStringLiteral("larger than %1 bytes").arg(CalibBase::maxCalibFileBytes))};
  }
  return {true, readCalibYaml(bytes)};
}

Result<CalibFileFacts, CalibYamlError> logged(const QString& path, CalibFileRead read) {
  if (!read.exists) {
    LogUtils::e(calibTag, QStringLiteral("getCalibVersion"),
                path + QStringLiteral(" is not exist"));
    return std::move(read.facts);
  }
  if (!read.facts) {
    LogUtils::e(calibTag, QStringLiteral("getCalibVersion"),
                path + QStringLiteral(" yaml文件读取失败: ") + read.facts.error().detail);
    return std::move(read.facts);
  }
  // A reference into `read`, so the log line has to be written before the facts are moved out
  // below.
  const CalibFileFacts& facts = *read.facts;
  LogUtils::i(calibTag, QStringLiteral("readCalibVersion"),
              QStringLiteral("当前标定文件-----设备pellar-SN: %1,设备SN: %2,标定版本: %3")
                  .arg(facts.serial, facts.hardwareSn)
                  .arg(facts.version));
  return std::move(read.facts);
}

}  // namespace

Result<CalibFileFacts, CalibYamlError> CalibBase::readCalibFile(const QString& path) {
  return logged(path, loadCalibFile(path));
}

// The path is taken by value, so the coroutine keeps its own copy across the wait; the worker's
// lambda holds another.
QCoro::Task<Result<CalibFileFacts, CalibYamlError>> CalibBase::readCalibFileAside(QString path) {
  // A named future: GCC 12 destroys the temporaries of a co_await expression twice.
  QFuture<CalibFileRead> reading = QtConcurrent::run([path] { return loadCalibFile(path); });
  CalibFileRead read = co_await reading;
  co_return logged(path, std::move(read));
}

qint64 CalibBase::readCalibVersion(const QString& path) {
  const auto facts = readCalibFile(path);
  // The reason for a failure is dropped here and stays only in the log; callers that need it use
  // readCalibFile.
  return facts ? facts->version : -1;
}

void CalibVersionCache::getLocalCalibVersions() {
  const QString text = preferences.text(QString::fromLatin1(preferenceKey)).value_or(QString());
  // A preference that is absent or empty is the normal first run: nothing is logged and the
  // records in memory stay.
  if (text.isEmpty()) return;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    LogUtils::e(calibTag, QStringLiteral("_getLocalCalibVersions"),
                QStringLiteral("cachedCalib is no JSON object, read as empty"));
    return;
  }
  QStringList skipped;
  const QJsonObject object = document.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    // Both branches have to be a CalibResult, so a value that is no object takes the same skipping
    // path as an object that fromJson refuses.
    auto record = it.value().isObject()
                      ? CalibVersion::fromJson(it.value().toObject())
                      : CalibResult<CalibVersion>(
                            failure(CalibErrorCode::badRecord, QStringLiteral("no object")));
    if (!record) {
      skipped << it.key();
      continue;
    }
    // Filed under the JSON key, not the record's own serialNo. QJsonObject iterates in key order,
    // so new records are appended sorted: a stored text with B2 before A1 loads into an empty
    // cache as A1, B2.
    slotOf(it.key()) = *record;
  }
  if (!skipped.isEmpty()) {
    LogUtils::e(
        calibTag, QStringLiteral("_getLocalCalibVersions"),
        QStringLiteral("skipped malformed records of %1 serial numbers").arg(skipped.size()));
  }
  LogUtils::i(calibTag, QStringLiteral("_getLocalCalibVersions"), toString());
}

// Finds the record or appends a blank one. The reference points into the vector, so it must not be
// kept past the next call, whose append may move the elements.
CalibVersion& CalibVersionCache::slotOf(const QString& serial) {
  for (Entry& entry : cached) {
    if (entry.serial == serial) return entry.record;
  }
  cached.push_back(
      {.serial = serial, .record = {.version = -1, .serialNo = serial, .currentVersion = -1}});
  return cached.back().record;
}

CalibVersion CalibVersionCache::getLocalCalibVersionOfDevice(const QString& serial) {
  // Returned as a copy: changes to it reach the cache only through setLocalCalibVersion.
  return slotOf(serial);
}

void CalibVersionCache::setLocalCalibVersion(const CalibVersion& record) {
  slotOf(record.serialNo) = record;
  // The object is joined by hand because a QJsonObject would sort its keys and lose the order of
  // the records.
  QStringList entries;
  for (const Entry& each : cached) {
    // QJsonDocument writes only arrays and objects, so the key is escaped inside a one-element
    // array and the brackets are cut off: ["A1"] has 6 bytes, and mid(1, 4) leaves "A1" with its
    // quotes.
    const QByteArray key = QJsonDocument(QJsonArray{each.serial}).toJson(QJsonDocument::Compact);
    entries << QString::fromUtf8(key.mid(1, key.size() - 2)) + u':' + each.record.toJsonText();
  }
  preferences.setText(QString::fromLatin1(preferenceKey), u'{' + entries.join(u',') + u'}');
}

QString CalibVersionCache::toString() const {
  QStringList texts;
  for (const Entry& entry : cached) texts << entry.record.toString();
  return texts.join(QStringLiteral("; "));
}

}  // namespace veyrun

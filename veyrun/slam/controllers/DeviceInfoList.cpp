/*
 * Keeps a list of device entries as compact JSON text in one preference. A change takes the
 * `writing` lock, reads the stored list, alters the copy and writes the whole text back, so the
 * lock must span all three steps. entries() takes no lock and moves nothing aside.
 */
#include "slam/controllers/DeviceInfoList.h"

#include <optional>

#include <QDateTime>
#include <QJsonDocument>

#include "app/Preferences.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

// Only keys of the new entry are visited. A stored work_time of 5 survives a new null, but a
// stored key the new entry lacks altogether is dropped.
QJsonObject mergedOver(const QJsonObject& stored, QJsonObject entry) {
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    if (it.value().isNull() && stored.contains(it.key()) && !stored.value(it.key()).isNull()) {
      it.value() = stored.value(it.key());
    }
  }
  return entry;
}

std::optional<QJsonArray> listOf(const QString& text) {
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  if (!doc.isArray()) return std::nullopt;
  return doc.array();
}

}  // namespace

DeviceInfoList::DeviceInfoList(Preferences& prefs) : prefs(prefs) {}

QJsonArray DeviceInfoList::entries() const {
  const auto text = prefs.text(QString::fromLatin1(key));
  if (!text) return {};
  return listOf(*text).value_or(QJsonArray{});
}

QJsonArray DeviceInfoList::entriesToChange() {
  const auto text = prefs.text(QString::fromLatin1(key));
  if (!text) return {};
  if (auto list = listOf(*text)) return *list;
  // Written over, the value would be lost for good; beside the list someone can still read it.
  const QString aside =
      QString::fromLatin1(unreadableKeyPrefix) +
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
  // Stored before the caller writes its new list over the key; the reverse order could lose the
  // old text.
  prefs.setText(aside, *text);
  LogUtils::e(QStringLiteral("Device"), QStringLiteral("deviceInfoList"),
              QStringLiteral("the stored list is unreadable; kept under ") + aside +
                  QStringLiteral(", a new list starts empty"));
  return {};
}

QCoro::Task<Result<QString, DeviceInfoListError>> DeviceInfoList::saveEntry(QJsonObject entry) {
  const AsyncMutex::Guard guard = co_await writing.lock();
  QJsonArray list = entriesToChange();
  const QJsonValue sn = entry.value(QStringLiteral("sn"));
  bool replaced = false;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QJsonObject stored = list.at(i).toObject();
    if (stored.value(QStringLiteral("sn")) == sn) {
      list.replace(i, mergedOver(stored, std::move(entry)));
      replaced = true;
      break;
    }
  }
  if (!replaced) list.append(entry);
  co_return write(list);
}

QCoro::Task<Result<QString, DeviceInfoListError>> DeviceInfoList::removeUploaded(
    QList<QJsonObject> uploaded) {
  const AsyncMutex::Guard guard = co_await writing.lock();
  QJsonArray kept;
  for (const QJsonValue& value : entriesToChange()) {
    const QJsonObject entry = value.toObject();
    // Compares whole objects, so an entry changed since the upload read it no longer matches and
    // is kept. Elements that are not objects are kept too.
    const bool done = value.isObject() && (entry.value(QStringLiteral("isUploaded")) == true ||
                                           uploaded.contains(entry));
    if (!done) kept.append(value);
  }
  co_return write(kept);
}

Result<QString, DeviceInfoListError> DeviceInfoList::write(const QJsonArray& list) {
  const QString text = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
  prefs.setText(QString::fromLatin1(key), text);
  // The new text is already set when sync() fails, so a failure does not mean the old list is
  // back. The error carries the text.
  if (!prefs.sync()) return failure(DeviceInfoListError::notWritten, text);
  return text;
}

}  // namespace veyrun

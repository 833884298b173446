#include "slam/controllers/DeviceInfoList.h"

#include <QJsonDocument>

#include "app/Preferences.h"

namespace veyrun {
namespace {

QJsonObject mergedOver(const QJsonObject& stored, QJsonObject entry) {
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    if (it.value().isNull() && stored.contains(it.key()) && !stored.value(it.key()).isNull()) {
      it.value() = stored.value(it.key());
    }
  }
  return entry;
}

}  // namespace

DeviceInfoList::DeviceInfoList(Preferences& prefs) : prefs(prefs) {}

QJsonArray DeviceInfoList::entries() const {
  const auto text = prefs.text(QString::fromLatin1(key));
  if (!text) return {};
  const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
  return doc.isArray() ? doc.array() : QJsonArray{};
}

QCoro::Task<Result<QString, DeviceInfoListError>> DeviceInfoList::saveEntry(QJsonObject entry) {
  const AsyncMutex::Guard guard = co_await writing.lock();
  QJsonArray list = entries();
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
  const QString text = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
  prefs.setText(QString::fromLatin1(key), text);
  if (!prefs.sync()) co_return failure(DeviceInfoListError::notWritten, text);
  co_return text;
}

}  // namespace veyrun

/*
 * Sorts access-point names into scanner families by three lists of name parts. The lists come from
 * the constructor or the model table, can be replaced as a set, and travel to and from the
 * preference store as JSON text. Saving and loading share one preference key, and loading changes
 * the lists only when all three stored lists are valid.
 */
#include "slam/models/SlamWifi.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString preferenceKey = QStringLiteral("SLAM_WIFI_CONFIG");
const QString keyPellar = QStringLiteral("pellar");
const QString keySorvik = QStringLiteral("sorvik");
const QString keyQuillon = QStringLiteral("quillon");

// Only the name is lowered, so entries must be lower case to match. An entry counts anywhere in
// the name: "ab" matches "My-AB_12".
bool containsEntry(const QString& ssid, const QStringList& entries) {
  const QString lower = ssid.toLower();
  for (const QString& entry : entries) {
    if (lower.contains(entry)) return true;
  }
  return false;
}

Result<QStringList, SlamWifiError> textList(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  // A missing key reads as undefined, which is no array, so it fails here too; an empty array
  // passes and gives an empty list.
  if (!value.isArray()) return failure(SlamWifiError::badList, key + " is not an array");
  QStringList list;
  for (const QJsonValue& item : value.toArray()) {
    // One wrong item rejects the whole list, so a shortened list is not returned.
    if (!item.isString()) return failure(SlamWifiError::badList, key + " holds a non-text");
    list << item.toString();
  }
  return list;
}

// QJsonDocument adds the brackets and escapes quotes in the entries, so the result can be set
// straight into a larger JSON text.
QString arrayText(const QStringList& list) {
  return QString::fromUtf8(
      QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

}  // namespace

SlamWifi::SlamWifi(QStringList pellar, QStringList sorvik, QStringList quillon)
    : pellarIds(std::move(pellar)), sorvikIds(std::move(sorvik)), quillonIds(std::move(quillon)) {}

SlamWifi SlamWifi::fromTable(const SlamSettingRepo& table) {
  SlamWifi wifi;
  for (const SlamSettings& settings : table.all()) {
    switch (settings.type) {
      case SlamDeviceType::pellar:
        wifi.pellarIds << settings.id;
        break;
      case SlamDeviceType::sorvik:
        wifi.sorvikIds << settings.id;
        break;
      case SlamDeviceType::quillon:
        wifi.quillonIds << settings.id;
        break;
      // These two types have no list, so their ids are added nowhere.
      case SlamDeviceType::tormund:
      case SlamDeviceType::unknown:
        break;
    }
  }
  return wifi;
}

void SlamWifi::setLists(QStringList pellar, QStringList sorvik, QStringList quillon) {
  pellarIds = std::move(pellar);
  sorvikIds = std::move(sorvik);
  quillonIds = std::move(quillon);
}

// An entry held in two lists appears twice.
QStringList SlamWifi::values() const {
  return pellarIds + sorvikIds + quillonIds;
}

bool SlamWifi::isPellar(const QString& ssid) const {
  return containsEntry(ssid, pellarIds);
}

bool SlamWifi::isSorvik(const QString& ssid) const {
  return containsEntry(ssid, sorvikIds);
}

bool SlamWifi::isQuillon(const QString& ssid) const {
  return containsEntry(ssid, quillonIds);
}

bool SlamWifi::isSlam(const QString& ssid) const {
  return isPellar(ssid) || isSorvik(ssid) || isQuillon(ssid);
}

QJsonObject SlamWifi::toMap() const {
  return {{keyPellar, QJsonArray::fromStringList(pellarIds)},
          {keySorvik, QJsonArray::fromStringList(sorvikIds)},
          {keyQuillon, QJsonArray::fromStringList(quillonIds)}};
}

// The key names are spelled out here and must equal the constants that updateFromLocal looks up.
// One arg call fills all three places, so a "%2" inside an entry stays as it is.
QString SlamWifi::toJsonText() const {
  // QJsonObject sorts its keys; the stored text keeps the family order.
  return QStringLiteral(R"({"pellar":%1,"sorvik":%2,"quillon":%3})")
      .arg(arrayText(pellarIds), arrayText(sorvikIds), arrayText(quillonIds));
}

Result<void, SlamWifiError> SlamWifi::saveToLocal(Preferences& prefs) const {
  prefs.setText(preferenceKey, toJsonText());
  // The result of sync decides success, so a failed write is both logged and reported to the
  // caller.
  if (!prefs.sync()) {
    LogUtils::e(QStringLiteral("SlamWifi"), QStringLiteral("saveToLocal"),
                QStringLiteral("preference store not writable"));
    return failure(SlamWifiError::notWritten, QStringLiteral("preference store not writable"));
  }
  return {};
}

Result<void, SlamWifiError> SlamWifi::updateFromLocal(const Preferences& prefs) {
  const std::optional<QString> stored = prefs.text(preferenceKey);
  // Nothing stored is no error: the lists stay as they are.
  if (!stored) return {};
  const auto fail = [](SlamWifiError code, const QString& why) -> Result<void, SlamWifiError> {
    LogUtils::e(QStringLiteral("SlamWifi"), QStringLiteral("updateFromLocal"),
                preferenceKey + QStringLiteral(" unreadable, lists kept: ") + why);
    return failure(code, why);
  };
  QJsonParseError parseError{};
  const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    return fail(SlamWifiError::notJson, parseError.errorString());
  }
  // Text such as "[]" parses without error but is not an object, so it needs its own check.
  if (!doc.isObject()) return fail(SlamWifiError::notAnObject, QStringLiteral("not an object"));
  const QJsonObject object = doc.object();
  // Check all three first: a half-replaced set of lists would mix two configurations.
  auto pellar = textList(object, keyPellar);
  if (!pellar) return fail(pellar.error().code, pellar.error().detail);
  auto sorvik = textList(object, keySorvik);
  if (!sorvik) return fail(sorvik.error().code, sorvik.error().detail);
  auto quillon = textList(object, keyQuillon);
  if (!quillon) return fail(quillon.error().code, quillon.error().detail);
  setLists(std::move(*pellar), std::move(*sorvik), std::move(*quillon));
  return {};
}

}  // namespace veyrun

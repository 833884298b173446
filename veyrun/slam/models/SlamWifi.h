#pragma once

#include <QJsonObject>
#include <QStringList>

#include "app/Preferences.h"
#include "slam/models/SlamSettingRepo.h"
#include "utils/Result.h"

namespace veyrun {

enum class SlamWifiError { notJson, notAnObject, badList, notWritten };

// Per model family, the access-point name prefixes by which the app tells
// that the computer is joined to a scanner's own access point.
class SlamWifi {
 public:
  SlamWifi() = default;
  SlamWifi(QStringList pellar, QStringList sorvik, QStringList quillon);
  // The ids of the table's pellar, sorvik and quillon descriptors, in table order.
  [[nodiscard]] static SlamWifi fromTable(const SlamSettingRepo& table);

  [[nodiscard]] const QStringList& pellar() const { return pellarIds; }
  [[nodiscard]] const QStringList& sorvik() const { return sorvikIds; }
  [[nodiscard]] const QStringList& quillon() const { return quillonIds; }
  void setLists(QStringList pellar, QStringList sorvik, QStringList quillon);

  // pellar entries, then sorvik, then quillon.
  [[nodiscard]] QStringList values() const;
  [[nodiscard]] bool contains(const QString& text) const { return values().contains(text); }
  // The name, lower-cased, contains one of the family's entries as stored:
  // an entry with capitals never matches.
  [[nodiscard]] bool isPellar(const QString& ssid) const;
  [[nodiscard]] bool isSorvik(const QString& ssid) const;
  [[nodiscard]] bool isQuillon(const QString& ssid) const;
  [[nodiscard]] bool isSlam(const QString& ssid) const;

  [[nodiscard]] QJsonObject toMap() const;
  // The stored form: the three keys in the order pellar, sorvik, quillon.
  [[nodiscard]] QString toJsonText() const;

  // Stores the lists under "SLAM_WIFI_CONFIG".
  [[nodiscard]] Result<void, SlamWifiError> saveToLocal(Preferences& prefs) const;
  // Replaces all three lists from "SLAM_WIFI_CONFIG", or none of them when the
  // stored value is unreadable (logged). No stored value changes nothing.
  Result<void, SlamWifiError> updateFromLocal(const Preferences& prefs);

  bool operator==(const SlamWifi&) const = default;

 private:
  QStringList pellarIds;
  QStringList sorvikIds;
  QStringList quillonIds;
};

}  // namespace veyrun

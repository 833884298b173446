#pragma once

#include <optional>

#include <QList>
#include <QString>

namespace cosa {

// One connection profile of an operator.
struct APNInfo {
  QString accessPointName{};
  bool alwaysOn = false;
  std::optional<QString> friendlyName{};
  std::optional<QString> iPType{};
  std::optional<QString> username{};
  std::optional<QString> password{};

  // For the debug console; a present password is written as "***".
  [[nodiscard]] QString toString() const;
};

// One operator target with the connections of every profile that refers to it.
struct CosaItem {
  QString mcc{};
  QString mnc{};
  QString uiName{};
  QString uiOrder{};
  QString imsi{};
  QString spn{};
  QString targetId{};
  QList<APNInfo> apnList{};

  [[nodiscard]] QString toString() const;
};

}  // namespace cosa

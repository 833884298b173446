#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"

namespace veyrun {

// One published firmware release of a family; replaced as a whole when a newer one arrives.
struct SoftwareVersion {
  std::optional<QString> versionStr;  // the release name shown to the user
  qint64 version = 0;                 // compared with the scanner's firmware version
  std::optional<QString> fileUrl;     // the package's download address
  std::optional<QString> content;     // change log
  bool isForce = false;               // the upgrade may not be ignored
  std::optional<QString> md5;         // the package's digest, lower-case hexadecimal

  // The release of a family nothing is known of yet.
  [[nodiscard]] static SoftwareVersion empty() { return {}; }

  // The stored form. "md5" and "versionStr" may be null: a release the cloud published without
  // them is written that way and must read back. Both readers refuse a release whose link
  // names no package file ("", a link ending in "/", a name that would leave its folder).
  [[nodiscard]] static RecordResult<SoftwareVersion> fromMap(const QJsonObject& map);
  // The six keys, absent texts as null.
  [[nodiscard]] QJsonObject toMap() const;
  // The cloud's release description (the answer's "data" object).
  [[nodiscard]] static RecordResult<SoftwareVersion> fromApiData(const QJsonObject& data);

  // For log lines.
  [[nodiscard]] QString toString() const;

  bool operator==(const SoftwareVersion&) const = default;
};

}  // namespace veyrun

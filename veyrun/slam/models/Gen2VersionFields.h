#pragma once

#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"

namespace veyrun {

// The board versions that the quillon and sorvik scanners report; uuids are the reported
// integers in lower-case hexadecimal.
struct Gen2VersionFields {
  qint64 rkHardVer = 0;
  qint64 rkSoftVer = 0;
  QString rkUuid0{};
  QString rkUuid1{};
  QString rkUuid2{};
  qint64 fpgaHardVer = 0;
  qint64 fpgaSoftVer = 0;
  QString fpgaUuid0{};
  QString fpgaUuid1{};
  QString fpgaUuid2{};
  qint64 mcuHardVer = 0;
  qint64 mcuSoftVer = 0;
  QString mcuUuid0{};
  QString mcuUuid1{};
  QString mcuUuid2{};

  // Reads every key as required; failures stay in `in`.
  [[nodiscard]] static Gen2VersionFields read(JsonReader& in);
  // A uuid key's integer as lower-case hexadecimal without prefix (255 gives "ff").
  [[nodiscard]] static QString readUuid(JsonReader& in, const char* key);
};

}  // namespace veyrun

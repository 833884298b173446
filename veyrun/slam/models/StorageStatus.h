#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"
#include "utils/DataSize.h"

namespace veyrun {

// A scanner's storage medium (SD card or SSD); sizes in MB (1,048,576 bytes).
struct StorageStatus {
  std::optional<qint64> totalSpace{};
  std::optional<qint64> freeSpace{};
  std::optional<qint64> usedSpace{};
  std::optional<qint64> status{};  // 1 when the medium is present and ready

  StorageStatus() = default;
  StorageStatus(std::optional<qint64> totalSpace, std::optional<qint64> freeSpace,
                std::optional<qint64> usedSpace, std::optional<qint64> status);

  // Reads "totalSpace", "freeSpace", "usedSpace" and "status", each an integer or absent.
  [[nodiscard]] static RecordResult<StorageStatus> map(const QJsonObject& json);

  // Byte counts formatted by FormatterUtil; an absent size counts as 0.
  [[nodiscard]] QString totalSpaceStr() const;
  [[nodiscard]] QString freeSpaceStr() const;
  [[nodiscard]] QString usedSpaceStr() const;
  [[nodiscard]] DataSize totalSpaceSize() const;
  [[nodiscard]] DataSize freeSpaceSize() const;

  // "total:<t>MB, free:<f>MB, used:<u>MB, status <s> ", "null" for absent values.
  [[nodiscard]] QString toString() const;

  bool operator==(const StorageStatus&) const = default;
};

}  // namespace veyrun

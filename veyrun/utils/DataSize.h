#pragma once

#include <QString>
#include <QtGlobal>

namespace veyrun {

// Binary size units; the factor of the unit at position n is 1024^n.
enum class DataSizeUnit { Byte, KiB, MiB, GiB, TiB, PiB, EiB };

// A byte count expressed in one unit, as shown in storage figures.
struct DataSize {
  double value = 0;
  DataSizeUnit unit = DataSizeUnit::Byte;

  static const DataSize zero;

  [[nodiscard]] static qint64 factorOf(DataSizeUnit unit);

  // value times the unit's factor, fraction cut off; clamped to the qint64 range.
  [[nodiscard]] qint64 sizeInByte() const;
  // value with one digit after the point, e.g. "1.5".
  [[nodiscard]] QString sizeStr() const;
  // sizeStr() directly followed by the unit, e.g. "1.5KB".
  [[nodiscard]] QString toString() const;

  bool operator==(const DataSize&) const = default;
};

}  // namespace veyrun

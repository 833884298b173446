#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>

#include "slam/src/protocol/SlamDataType.h"
#include "utils/Result.h"

namespace veyrun {

enum class SlamAlgDataError {
  tooShort,    // fewer than the 12 header bytes
  outOfRange,  // payload or trailing field past the end, or an unknown type code
};

// One live payload of one kind, without any framing. A value type: it is copied between
// the UI thread and the "slam_data" worker.
struct SlamAlgData {
  // The relay frame around a payload: magic, type and length before it, a trailing field after.
  static constexpr qsizetype headerBytes = 12;
  static constexpr qsizetype trailerBytes = 4;

  SlamDataType type = SlamDataType::pointCloud;
  QByteArray data;

  // Builds the value from one whole relay frame (magic, type, length, payload, trailer).
  // The magic is not checked: the splitter found it.
  [[nodiscard]] static Result<SlamAlgData, SlamAlgDataError> decode(QByteArrayView frame);

  // A json payload as text; nothing for other types or bytes that are not UTF-8.
  [[nodiscard]] std::optional<QString> jsonText() const;

  [[nodiscard]] QString toString() const;

  bool operator==(const SlamAlgData&) const = default;
};

}  // namespace veyrun

Q_DECLARE_METATYPE(veyrun::SlamAlgData)

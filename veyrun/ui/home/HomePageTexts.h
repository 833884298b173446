#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

#include "slam/models/MappingStatus.h"
#include "slam/models/SlamGen2Status.h"

namespace veyrun {

// The texts of the console's status box, in the current language.
class HomePageTexts {
 public:
  // Shown for a status the stream has not reported.
  static constexpr auto none = "--";
  // Byte counts are right-aligned in a field this wide.
  static constexpr int bytesWidth = 10;

  // "Running" while bit 3 of the command status code is set, else "Idle".
  [[nodiscard]] static QString workState(const std::optional<SlamGen2Status>& status);
  [[nodiscard]] static QString mappingState(const std::optional<MappingStatus>& status);
  // The formatted byte count, padded on the left with blanks to bytesWidth.
  [[nodiscard]] static QString paddedBytes(qint64 bytes);
};

}  // namespace veyrun

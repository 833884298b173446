#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include <tl/expected.hpp>

#include "slam/src/gcp/ProjText.h"

namespace veyrun {

// The projection of a scan job: the system of the receiver's coordinates and the one the scan
// is oriented in. Immutable; `copyWith` replaces one side.
struct RtkProjectionConfig {
  std::optional<ProjText> sourceProjText;
  std::optional<ProjText> targetProjText;

  [[nodiscard]] RtkProjectionConfig copyWith(std::optional<ProjText> source,
                                             std::optional<ProjText> target) const {
    return {source ? std::move(source) : sourceProjText,
            target ? std::move(target) : targetProjText};
  }
  [[nodiscard]] bool isComplete() const { return sourceProjText && targetProjText; }
  // {"sourceProjText": {"name", "text"} or null, "targetProjText": ...}, compact, in this order.
  [[nodiscard]] QByteArray toJson() const;
  // The bytes of "oriented.txt": "RTK", the source text, the target text, each ending with a
  // line feed, then the JSON. Refused when a side is missing or a text holds a CR or LF, which
  // would shift the scanner's lines.
  [[nodiscard]] tl::expected<QByteArray, QString> toConfigString() const;

  bool operator==(const RtkProjectionConfig&) const = default;
};

}  // namespace veyrun

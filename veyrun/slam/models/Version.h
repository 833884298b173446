#pragma once

#include <QString>
#include <QtGlobal>

#include "utils/Result.h"

namespace veyrun {

struct PackageInfo;

enum class VersionError {
  unparsable,  // not three point-separated integers, or a comparison against such a text
};

// A three-part version (major.minor.patch).
struct Version {
  qint64 major = 0;
  qint64 minor = 0;
  qint64 patch = 0;

  // Splits at "."; the first three pieces must be integers (further pieces are ignored).
  [[nodiscard]] static Result<Version, VersionError> parse(const QString& text);
  // 1 when `other` is newer than this version, -1 otherwise (equal included). Fails with the
  // detail "解析错误" when `other` does not parse.
  [[nodiscard]] Result<int, VersionError> compareTo(const QString& other) const;
  // Whether the candidate package's version text is newer than the current one's. A current
  // version that does not parse fails with parse's own error.
  [[nodiscard]] static Result<bool, VersionError> compareVersion(const PackageInfo& current,
                                                                 const PackageInfo& candidate);

  bool operator==(const Version&) const = default;
};

}  // namespace veyrun

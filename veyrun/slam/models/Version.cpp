/*
 * Parses dotted version texts and tells whether one package is newer than another. The package
 * comparison parses the current version, then hands the candidate's text to compareTo, which
 * parses it in turn; failures travel back as results.
 */
#include "slam/models/Version.h"

#include <charconv>

#include <QList>

#include "app/Global.h"

namespace veyrun {
namespace {

std::optional<qint64> integerPiece(QStringView piece) {
  const QByteArray digits = piece.toLatin1();
  if (digits.isEmpty() || digits.size() != piece.size()) return std::nullopt;
  qint64 value = 0;
  const char* end = digits.constData() + digits.size();
  const auto [stop, ec] = std::from_chars(digits.constData(), end, value);
  // Refuses overflow and trailing characters: "3-beta" stops at the hyphen, before `end`. A
  // leading "-" is accepted, a leading "+" or space is not.
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

Result<Version, VersionError> Version::parse(const QString& text) {
  const QList<QStringView> pieces = QStringView(text).split(QLatin1Char('.'));
  if (pieces.size() < 3) {
    return failure(VersionError::unparsable,
                   QStringLiteral("\"%1\": fewer than three pieces").arg(text));
  }
  qint64 parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto part = integerPiece(pieces[i]);
    if (!part) {
      return failure(VersionError::unparsable,
                     QStringLiteral("\"%1\": piece %2 is not an integer").arg(text).arg(i + 1));
    }
    parts[i] = *part;
  }
  return Version{parts[0], parts[1], parts[2]};
}

Result<int, VersionError> Version::compareTo(const QString& other) const {
  const auto parsed = parse(other);
  if (!parsed) return failure(VersionError::unparsable, QStringLiteral("解析错误"));
  const qint64 mine[3] = {major, minor, patch};
  const qint64 theirs[3] = {parsed->major, parsed->minor, parsed->patch};
  for (int i = 0; i < 3; ++i) {
    // The first differing part decides: 1.9.0 against 1.10.0 stops at 9 < 10 and gives 1.
    if (mine[i] != theirs[i]) return mine[i] < theirs[i] ? 1 : -1;
  }
  // Equal versions land here in both directions, so the result cannot serve as a sort order.
  return -1;
}

Result<bool, VersionError> Version::compareVersion(const PackageInfo& current,
                                                   const PackageInfo& candidate) {
  const auto mine = parse(current.version);
  if (!mine) return tl::unexpected(mine.error());
  const auto order = mine->compareTo(candidate.version);
  if (!order) return tl::unexpected(order.error());
  return *order == 1;
}

}  // namespace veyrun

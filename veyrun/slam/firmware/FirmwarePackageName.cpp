/*
 * Turns a link into a file name by cutting the last path segment, decoding it and testing the
 * result. The link check adds conditions on scheme and host and ends in the same name test.
 */
#include "slam/firmware/FirmwarePackageName.h"

#include <QUrl>

namespace veyrun {

namespace {

constexpr qsizetype maxNameBytes = 255;

bool isRefusedName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return true;
  // The limit counts UTF-8 bytes, not characters: 200 letters of two bytes each make 400 and are
  // refused.
  if (name.toUtf8().size() > maxNameBytes) return true;
  for (const QChar c : name) {
    if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) return true;
  }
  return false;
}

}  // namespace

std::optional<QString> packageFileName(const QString& link) {
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  // The encoded path keeps "%2F" apart from a real separator until the segment is cut.
  const QString encodedPath = url.path(QUrl::FullyEncoded);
  const QString segment = encodedPath.mid(encodedPath.lastIndexOf(u'/') + 1);
  const QString name = QUrl::fromPercentEncoding(segment.toUtf8());
  // The test must follow the decoding: "..%2Fx" is cut as one segment, becomes "../x" and is
  // refused for its slash.
  if (isRefusedName(name)) return std::nullopt;
  return name;
}

bool isUsablePackageLink(const std::optional<QString>& link) {
  if (!link) return false;
  const QUrl url(*link, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      url.host().isEmpty()) {
    return false;
  }
  return packageFileName(*link).has_value();
}

}  // namespace veyrun

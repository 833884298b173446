/*
 * Picks path, query values and headers out of a request's raw bytes, decoding on each call and
 * leaving the stored target untouched.
 */
#include "HttpRequest.h"

#include <QList>

namespace veyrun::emulator {
namespace {

QString formDecode(QByteArray raw) {
  // Must come before the percent-decoding: "a%2Bb+c" becomes "a+b c", while the other order would
  // turn the encoded plus into a blank too.
  raw.replace('+', ' ');
  return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

}  // namespace

QString HttpRequest::path() const {
  const qsizetype mark = target.indexOf('?');
  return QString::fromUtf8(QByteArray::fromPercentEncoding(mark < 0 ? target : target.left(mark)));
}

QByteArray HttpRequest::rawQuery() const {
  const qsizetype mark = target.indexOf('?');
  return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

std::optional<QString> HttpRequest::queryValue(const QString& key) const {
  for (const QByteArray& pair : rawQuery().split('&')) {
    // Only the first "=" splits, so "k=a=b" gives "a=b". A bare "k" gives an empty string, not
    // nullopt, and the first of several equal keys wins.
    const qsizetype equals = pair.indexOf('=');
    const QByteArray name = equals < 0 ? pair : pair.left(equals);
    if (formDecode(name) == key)
      return formDecode(equals < 0 ? QByteArray() : pair.mid(equals + 1));
  }
  return std::nullopt;
}

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return std::nullopt;
}

bool HttpRequest::isWebSocketUpgrade() const {
  const auto upgrade = header("Upgrade");
  return upgrade && upgrade->trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
}

}  // namespace veyrun::emulator

/*
 * Writes ordered parameters as query text and cuts queries off paths.
 */
#include "slam/service/SlamQuery.h"

#include <QUrl>

namespace veyrun {

QByteArray encodeQuery(const QueryParams& params) {
  QByteArray query;
  for (const auto& [key, value] : params) {
    // Even an empty pair leaves "=" behind, so only the first pair goes without "&".
    if (!query.isEmpty()) query += '&';
    query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
  }
  return query;
}

QString pathWithoutQuery(const QString& path) {
  return path.section('?', 0, 0);
}

}  // namespace veyrun

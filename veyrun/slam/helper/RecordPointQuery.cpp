#include "slam/helper/RecordPointQuery.h"

namespace veyrun {

QMap<QString, QString> recordPointFields(const QUrlQuery& query) {
  QMap<QString, QString> fields;
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) fields.insert(key, value);
  return fields;
}

qint64 recordPointNumber(const QMap<QString, QString>& fields, const QString& key) {
  const QString text = fields.value(key);
  // Qt's conversion ends at a NUL: "1%00junk" would read as 1.
  if (text.contains(QChar::Null)) return -1;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  return ok ? value : -1;
}

}  // namespace veyrun

#pragma once

#include <QMap>
#include <QString>
#include <QUrlQuery>

namespace veyrun {

// The fields of a scanner's record-point callback, from the query of its GET: each name once
// with the last value given for it, both fully decoded.
[[nodiscard]] QMap<QString, QString> recordPointFields(const QUrlQuery& query);

// A whole-number field of a callback ("index", "from"); -1 when it is missing or no number.
[[nodiscard]] qint64 recordPointNumber(const QMap<QString, QString>& fields, const QString& key);

}  // namespace veyrun

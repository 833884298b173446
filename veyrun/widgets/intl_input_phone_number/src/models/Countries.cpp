#include "widgets/intl_input_phone_number/src/models/Countries.h"

#include <QFile>
#include <QJsonDocument>

namespace veyrun {

namespace {

QJsonArray readCountryTable() {
  QFile file(QStringLiteral(":/veyrun/phone_input/countries.json"));
  // The table is compiled in; a missing or broken resource is a build fault, not a run-time case.
  if (!file.open(QIODevice::ReadOnly)) qFatal("country table resource missing");
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (!document.isArray()) qFatal("country table unreadable: %s", qPrintable(error.errorString()));
  return document.array();
}

}  // namespace

const QJsonArray& Countries::countryList() {
  static const QJsonArray table = readCountryTable();
  return table;
}

}  // namespace veyrun

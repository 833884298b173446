// A scanner's RTK settings answer of any bytes: what is read writes back to the same settings,
// and their text form never depends on the password.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "FuzzCheck.h"
#include "ui/settings/rtk/RtkSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  const QJsonDocument document = QJsonDocument::fromJson(text);
  const auto settings = veyrun::RtkSettings::fromJson(
      document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
  if (!settings) return 0;
  check(veyrun::RtkSettings::fromJson(settings->toJson()) == *settings);
  auto other = *settings;
  other.password = settings->password.value_or(QString()) + QStringLiteral("\u2022secret");
  check(other.toString() == settings->toString());
  return 0;
}

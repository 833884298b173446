// The device cloud's calibUpgrade answer, decoded as the cloud client decodes a body: only an
// http or https address with a host comes out as the file to fetch.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonDocument>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "slam/helper/CalibUpgradeAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veyrun::fuzz::quietMessages();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto url = veyrun::calibFileUrlOf(QJsonDocument::fromJson(bytes).toVariant());
  if (url && *url) {
    const QString scheme = (*url)->scheme().toLower();
    veyrun::fuzz::check(scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    veyrun::fuzz::check(!(*url)->host().isEmpty());
  }
  return 0;
}

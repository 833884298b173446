// The cloud's release answer and the stored release on any bytes: a release read from either
// is stored and reads back the same.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonDocument>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "slam/firmware/SoftwareVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::SoftwareVersion;
  using veyrun::fuzz::check;
  veyrun::fuzz::quietMessages();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QJsonDocument document = QJsonDocument::fromJson(bytes);
  if (!document.isObject()) return 0;
  for (const auto& release : {SoftwareVersion::fromApiData(document.object()),
                              SoftwareVersion::fromMap(document.object())}) {
    if (!release) continue;
    const auto stored = QJsonDocument(release->toMap()).toJson(QJsonDocument::Compact);
    const auto again = SoftwareVersion::fromMap(QJsonDocument::fromJson(stored).object());
    check(again.has_value() && *again == *release);
  }
  return 0;
}

// The answer's SDP text, reached straight: the scanner sends it as a JSON string, which a
// fuzzer mutating the whole reply seldom keeps well-formed.
#include <cstddef>
#include <cstdint>

#include <QJsonDocument>
#include <QJsonObject>

#include "GLibCriticals.h"
#include "app/module/server/AnswerDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  streamhop::fuzz::makeCriticalsFatal();
  const QString sdp =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QJsonObject answer{{QStringLiteral("type"), QStringLiteral("answer")},
                           {QStringLiteral("sdp"), sdp}};
  (void)streamhop::parseAnswerDescription(
      QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
  return 0;
}

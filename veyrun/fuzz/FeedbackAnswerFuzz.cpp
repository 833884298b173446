// The feedback service's answer to a submission, as any bytes: only an object whose "status" is
// the number 0 is taken, and a refused number is named as the answer has it, never cut to an
// integer.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "FuzzCheck.h"
#include "ui/my/feedback/FeedbackAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto read = veyrun::readFeedbackAnswer(body);
  const QJsonDocument document = QJsonDocument::fromJson(body);
  const QJsonValue status = document.object().value(QStringLiteral("status"));
  if (read) {
    check(document.isObject() && status.isDouble() && status.toDouble() == 0.0);
    return 0;
  }
  check(!read.error().detail.isEmpty() || read.error().code == veyrun::FeedbackRefusal::refused);
  if (read.error().code == veyrun::FeedbackRefusal::notJson) {
    check(!document.isObject());
    return 0;
  }
  check(document.isObject());
  if (status.isDouble()) {
    bool ok = false;
    const double named = read.error().detail.toDouble(&ok);
    check(ok && named == status.toDouble() && named != 0.0);
  }
  return 0;
}

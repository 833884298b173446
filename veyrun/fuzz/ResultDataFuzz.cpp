// A scanner's HTTP answer body of any bytes, turned into the ResultData every request gives:
// the first byte picks an answer with status 200 or 201 or a failed exchange with a body.
// Success comes only from a JSON envelope whose status is 0 or 2.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "app/AppFolders.h"
#include "slam/service/ResponseInterceptor.h"

namespace {

using veyrun::fuzz::check;

// Refused envelopes are written to the app log, as in the app. Every folder the log touches
// (the old log in the documents folder is moved into it) is one of this run's.
void logIntoTemporaryFolders() {
  static const QTemporaryDir folder;
  static const bool set = [] {
    const QString root = folder.path();
    veyrun::AppFolders::set({.appSupport = root + QStringLiteral("/support"),
                             .documents = root + QStringLiteral("/documents"),
                             .temporary = root + QStringLiteral("/temporary"),
                             .executableDir = root});
    return true;
  }();
  (void)set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veyrun::fuzz::quietMessages();
  logIntoTemporaryFolders();
  if (size == 0) return 0;
  const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
  veyrun::ResultData result;
  switch (data[0] % 3) {
    case 0:
    case 1: {
      const int status = data[0] % 3 == 0 ? 200 : 201;
      result = veyrun::ResponseInterceptor::onResponse(status, QStringLiteral("OK"), body,
                                                       QStringLiteral("/slam/get_work_status"));
      if (result.isSuccess()) {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        check(doc.isObject());
        const double code = doc.object().value(QStringLiteral("status")).toDouble(0);
        check(code == 0 || code == 2);
      }
      break;
    }
    default: {
      veyrun::HttpFailure failure;
      failure.kind = veyrun::HttpErrorKind::badResponse;
      failure.status = 500;
      failure.reasonPhrase = QStringLiteral("Internal Server Error");
      failure.body = body;
      // What onError gives after its log line, which tells nothing of the body.
      result = veyrun::resultError(failure);
      check(!result.isSuccess() && !result.data);
      break;
    }
  }
  (void)result.toString();
  return 0;
}

// A cloud service's answer of any bytes, turned into the cloud ResultData every request gives:
// the first byte picks the HTTP status of an answer, or a failed exchange with a body.
// Success comes only from a JSON object whose "status" is 0 or 2.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "api/HttpManager.h"
#include "api/ResponseInterceptor.h"
#include "app/AppFolders.h"

namespace {

using veyrun::fuzz::check;

// Unreadable envelopes are written to the app log, as in the app, inside this run's folders.
void logCloudIntoTemporaryFolders() {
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

const veyrun::api::CloudDeps& fuzzDeps() {
  static const veyrun::api::CloudDeps deps{
      .airportUrl = [] { return QStringLiteral("https://cloud.example/aiot"); },
      .token = [] { return std::optional<QString>(); },
      .locale = [] { return std::optional<veyrun::SupportedLocale>(); },
      .toast = [](const QString&) {},
      .logOut = [] {},
      .slam = {},
      .timeouts = {}};
  return deps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veyrun::fuzz::quietMessages();
  logCloudIntoTemporaryFolders();
  if (size == 0) return 0;
  const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
  static const veyrun::api::ResponseInterceptors interceptors(fuzzDeps());
  veyrun::api::CloudRequest request;
  request.baseUrl = QStringLiteral("https://cloud.example/aiot");
  request.path = QStringLiteral("/api/system/user/info");
  veyrun::api::ResultData result;
  const int pick = data[0] % 4;
  if (pick < 3) {
    const int status = pick == 0 ? 200 : pick == 1 ? 201 : 204;
    result = interceptors.onResponse(
        {.status = status, .reasonPhrase = QStringLiteral("OK"), .headers = {}, .body = body},
        request);
    if (result.isSuccess) {
      const QJsonDocument doc = QJsonDocument::fromJson(body);
      check(status != 204 && doc.isObject());
      const double code = doc.object().value(QStringLiteral("status")).toDouble(-1);
      check(code == 0 || code == 2);
    }
  } else {
    veyrun::HttpFailure failure;
    failure.kind = veyrun::HttpErrorKind::badResponse;
    failure.status = 500;
    failure.reasonPhrase = QStringLiteral("Internal Server Error");
    failure.body = body;
    result = veyrun::api::HttpManager::resultError(failure);
    check(!result.isSuccess && result.code == 500 && result.message.has_value());
  }
  (void)result.toString();
  return 0;
}

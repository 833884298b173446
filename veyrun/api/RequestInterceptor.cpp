/*
 * Adjusts a request in place by its base address: scanner bases may get a JSON content type and
 * their own connect time-outs, the airport base gets JSON, and others keep what they came with.
 * The language and product headers are then set for all.
 */
#include "api/RequestInterceptor.h"

#include "slam/service/SlamAddress.h"

namespace veyrun::api {

void RequestInterceptor::onRequest(CloudRequest& request, const CloudDeps& deps) {
  if (isSlamService(request.baseUrl, deps.slam)) {
    if (request.method == "POST") request.contentType = QString::fromLatin1(jsonContentType);
    if (request.path.endsWith(QLatin1Char('/'))) {
      request.connectTimeout = deps.timeouts.slamDirectory;
    }
    // Tested last so that it wins: "/format_storage/" gets the format time-out, not the directory
    // one.
    if (request.path.contains(QLatin1String("format_storage"))) {
      request.connectTimeout = deps.timeouts.formatStorage;
    }
  } else if (deps.airportUrl && request.baseUrl == deps.airportUrl()) {
    request.contentType = QString::fromLatin1(jsonContentType);
  }
  request.headers["Accept-Language"] =
      getAcceptLanguage(deps.locale ? deps.locale() : std::nullopt);
  request.headers["platform"] = QString::fromLatin1(product);
}

QString RequestInterceptor::getAcceptLanguage(const std::optional<SupportedLocale>& locale) {
  if (!locale) return QStringLiteral("en");
  const QString tag = locale->languageTag();
  return tag == QLatin1String("zh-CN") ? QStringLiteral("zh") : tag;
}

}  // namespace veyrun::api

#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include "app/SupportedLocale.h"
#include "slam/service/SlamApiSettings.h"

namespace veyrun::api {

// One file field of a multipart form, read from disk when the request is sent.
struct FormFile {
  QString field;
  QString fileName;
  QString filePath;
  QString contentType = QStringLiteral("application/octet-stream");
};

// A JSON body written by the caller, for peers that read keys in a fixed order (a map's
// keys would go out sorted). Always sent as JSON.
struct JsonText {
  QByteArray text;
};

// A request body: none, a map (encoded by the request's content type), JSON text or a
// multipart form.
using RequestBody = std::variant<std::monostate, QVariantMap, JsonText, FormFile>;

inline constexpr const char* formContentType = "application/x-www-form-urlencoded;charset=utf-8";
inline constexpr const char* jsonContentType = "application/json; charset=utf-8";

// One request with its own copy of every value the interceptors decide on. Built from the
// client's defaults when the request is made; later changes of the defaults never reach it.
struct CloudRequest {
  QByteArray method;
  QString baseUrl;
  QString path;
  QVariantMap query;
  RequestBody body;
  std::chrono::milliseconds connectTimeout{35000};
  std::chrono::milliseconds receiveTimeout{60000};
  bool showErrMsg = true;
  QString contentType = QString::fromLatin1(formContentType);
  // Header values; a header without value is not sent.
  std::map<QByteArray, std::optional<QString>> headers;
};

// Time-outs of the cloud client, in milliseconds.
struct CloudTimeouts {
  std::chrono::milliseconds cloudConnect{35000};
  std::chrono::milliseconds slamConnect{10000};
  std::chrono::milliseconds slamDirectory{5000};
  std::chrono::milliseconds formatStorage{60000};
  // Inactivity after the connection stands; for uploads it counts from the last byte moved.
  std::chrono::milliseconds receive{60000};
};

// What the interceptors read from the app and tell it. The production set reads `Global`.
struct CloudDeps {
  std::function<QString()> airportUrl;
  std::function<std::optional<QString>()> token;
  std::function<std::optional<SupportedLocale>()> locale;
  std::function<void(const QString&)> toast;
  std::function<void()> logOut;
  SlamApiSettings slam{};
  CloudTimeouts timeouts{};
};

}  // namespace veyrun::api

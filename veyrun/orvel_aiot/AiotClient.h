#pragma once

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QUrl>

#include "orvel_aiot/Urls.h"
#include "orvel_aiot/model/Models.h"
#include "utils/Result.h"

namespace orvel_aiot {

enum class AiotError { transport, badReply };

// The device cloud's device-report endpoint. UI thread only.
class AiotClient {
 public:
  using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

  // `locale` is the platform's, not the app's chosen language; `transferTimeout` bounds a
  // request that gets no answer.
  AiotClient(Urls urls, QLocale locale, std::chrono::milliseconds transferTimeout);

  // None for a reply status other than 200; an error for a transport failure or a body that
  // is not an object with an integer "status".
  [[nodiscard]] QCoro::Task<veyrun::Result<std::optional<ResultData>, AiotError>> reportDeviceInfo(
      DeviceInfo info);

  // "Accept-Language", then the extra headers.
  [[nodiscard]] Headers headers() const;
  [[nodiscard]] static QByteArray getAcceptLanguage(const QLocale& locale);
  [[nodiscard]] QUrl uri() const;

 private:
  Urls urls;
  QLocale locale;
  std::chrono::milliseconds transferTimeout;
  Headers extraHeaders;
  QNetworkAccessManager network;
};

}  // namespace orvel_aiot

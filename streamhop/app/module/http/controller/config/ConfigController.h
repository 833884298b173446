#pragma once

#include <memory>

#include <QByteArray>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QString>

#include "app/global/GlobalContext.h"
#include "tool/logger/SecretMask.h"

namespace streamhop {

// The "config" routes of web mode: the scanner's serial and link code (memory only; the
// code becomes the one the mask hides, and a code shorter than minLinkCodeLength is
// refused), the relay settings (checked by CheckRelay, then saved to the configuration
// file) and a read-back without the link code. Handlers run on the HTTP server's thread.
class ConfigController {
 public:
  ConfigController(GlobalContext& context, std::shared_ptr<SecretMask> mask, QString configPath);

  [[nodiscard]] QHttpServerResponse SerDeviceSn(const QByteArray& body);
  [[nodiscard]] QHttpServerResponse SetRelay(const QByteArray& body);
  [[nodiscard]] QHttpServerResponse GetConfig() const;

  // The relay settings under their field names, as replies carry them.
  [[nodiscard]] static QJsonObject relayJson(const Relay& relay);

 private:
  GlobalContext& context;
  std::shared_ptr<SecretMask> mask;
  const QString configPath;
};

}  // namespace streamhop

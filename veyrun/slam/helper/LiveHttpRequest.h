#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QString>
#include <QUrlQuery>

namespace veyrun {

// One request to the app's live-data servers, with its body read whole.
struct LiveHttpRequest {
  quint16 port = 0;  // the registered port of the server that received it
  QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
  QString path;
  QUrlQuery query;
  QByteArray body;             // as received; the payload bodies are base64 text
  QHostAddress remoteAddress;  // the sender
};

}  // namespace veyrun

/*
 * Builds answers and writes their heads as HTTP/1.1 bytes. The two factories fill in a response,
 * and headBytes later turns its status, reason and headers into text. The rule for bodies lives in
 * hasBody, which both headBytes and toBytes ask, so the length header and the body appear or
 * vanish together.
 */
#include "HttpResponse.h"

#include <QJsonDocument>

namespace veyrun::emulator {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      // Keeps the status line complete for a code not listed: 418 gives "HTTP/1.1 418 Status".
      return "Status";
  }
}

HttpResponse HttpResponse::envelope(const QJsonObject& object) {
  HttpResponse response;
  response.headers = {{"Content-Type", "application/json"}};
  response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
  return response;
}

HttpResponse HttpResponse::withStatus(int status, QByteArray body) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(body);
  if (status == 302 || status == 301) response.headers.emplace_back("Location", "/moved");
  return response;
}

QByteArray HttpResponse::headBytes() const {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' +
                    (reason.isEmpty() ? reasonPhrase(status) : reason) + "\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  // An empty body still gets "Content-Length: 0", so the client knows the answer is over without
  // waiting for a close.
  if (hasBody()) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  return head + "\r\n";
}

}  // namespace veyrun::emulator

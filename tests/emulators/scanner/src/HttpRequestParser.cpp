/*
 * Turns the bytes received so far into one request, or says that more are needed or that they
 * can't be used. The head is read first, as far as the blank line, and its Content-Length then
 * decides how much body belongs to the request. Nothing is kept between calls, so the caller
 * passes the whole buffer again once it has grown.
 */
#include "HttpRequestParser.h"

#include <QList>

namespace veyrun::emulator {
namespace {

constexpr qsizetype maxHeaderBytes = 64 * 1024;

}  // namespace

HttpRequestParser::Outcome HttpRequestParser::parse(const QByteArray& buffer) {
  const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) {
    if (buffer.size() > maxHeaderBytes) return Malformed{"header too large"};
    return Incomplete{};
  }
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  // Splitting at '\n' leaves a '\r' on the line, which trimmed() removes.
  const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
  if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
    return Malformed{"bad request line"};
  }
  HttpRequest request;
  request.method = requestLine[0];
  request.target = requestLine[1];
  request.version = requestLine[2];
  qsizetype contentLength = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return Malformed{"bad header line"};
    const QByteArray name = line.left(colon);
    const QByteArray value = line.mid(colon + 1).trimmed();
    request.headers.emplace_back(name, value);
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
      bool ok = false;
      contentLength = value.toLongLong(&ok);
      if (!ok || contentLength < 0) return Malformed{"bad Content-Length"};
    }
    if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
      return Malformed{"chunked bodies are not served"};
    }
  }
  const qsizetype bodyStart = headerEnd + 4;
  // With bodyStart 104 and Content-Length 5, 108 buffered bytes are Incomplete and 109 give a
  // request with consumed 109.
  if (buffer.size() - bodyStart < contentLength) return Incomplete{};
  request.body = buffer.mid(bodyStart, contentLength);
  return Parsed{std::move(request), bodyStart + contentLength};
}

}  // namespace veyrun::emulator

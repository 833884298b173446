/*
 * Judges the requests of one connection from bytes that arrive in pieces of any size. feed is in
 * one of two states: while remaining is above zero it counts body bytes off, otherwise takeHead
 * collects header bytes in head until an empty line, and judge then sets either a refusal in
 * current or the next remaining. That state lasts from call to call, so each byte must be fed once
 * and in order. A refusal is final because the loop in feed runs only while current is Pass.
 */
#include "app/module/http/WebRequestHeads.h"

#include <algorithm>
#include <optional>

#include <QList>
#include <QPair>

namespace streamhop {
namespace {

// Decimal digits only; none on overflow or anything else.
std::optional<qint64> parseLength(const QByteArray& text) {
  // Eighteen digits stay below 10^18, which fits a qint64, so the sum below cannot overflow.
  if (text.isEmpty() || text.size() > 18) return std::nullopt;
  qint64 value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int WebRequestHeads::status(Verdict verdict) {
  switch (verdict) {
    case Verdict::Pass:
      return 200;
    case Verdict::Forbidden:
      return 403;
    case Verdict::HeaderTooLarge:
      return 431;
    case Verdict::BodyTooLarge:
      return 413;
    case Verdict::LengthRequired:
      return 411;
    case Verdict::Malformed:
      return 400;
  }
  return 400;
}

const char* WebRequestHeads::reason(Verdict verdict) {
  switch (verdict) {
    case Verdict::Pass:
      return "OK";
    case Verdict::Forbidden:
      return "Forbidden";
    case Verdict::HeaderTooLarge:
      return "Request Header Fields Too Large";
    case Verdict::BodyTooLarge:
      return "Payload Too Large";
    case Verdict::LengthRequired:
      return "Length Required";
    case Verdict::Malformed:
      return "Bad Request";
  }
  return "Bad Request";
}

WebRequestHeads::Verdict WebRequestHeads::feed(QByteArrayView bytes) {
  while (!bytes.isEmpty() && current == Verdict::Pass) {
    // With remaining at 10 and 14 bytes given, 10 are dropped as body and the last 4 go to
    // takeHead as the next request.
    if (remaining > 0) {
      const qint64 counted = std::min<qint64>(remaining, bytes.size());
      remaining -= counted;
      bytes = bytes.sliced(qsizetype(counted));
      continue;
    }
    bytes = bytes.sliced(takeHead(bytes));
  }
  return current;
}

qsizetype WebRequestHeads::takeHead(QByteArrayView bytes) {
  qsizetype taken = 0;
  // Line ends before a request line are skipped, as the server's parser does.
  while (head.isEmpty() && taken < bytes.size() && (bytes[taken] == '\r' || bytes[taken] == '\n'))
    ++taken;
  if (taken == bytes.size()) return taken;
  const qsizetype before = head.size();
  // head never grows past maxHeaderBytes, however much arrives at once.
  const qsizetype appended =
      qsizetype(std::min<qint64>(limits.maxHeaderBytes - before, bytes.size() - taken));
  head.append(bytes.sliced(taken, appended));
  // The block ends at its first empty line, which may have come split across two reads.
  const qsizetype from = std::max<qsizetype>(0, before - 3);
  qsizetype end = -1;
  // A bare LF ends a line as well as CRLF does, so both forms of the empty line are looked for.
  for (qsizetype i = head.indexOf('\n', from); i >= 0; i = head.indexOf('\n', i + 1)) {
    if (i + 1 < head.size() && head[i + 1] == '\n') {
      end = i + 2;
      break;
    }
    if (i + 2 < head.size() && head[i + 1] == '\r' && head[i + 2] == '\n') {
      end = i + 3;
      break;
    }
  }
  if (end < 0) {
    // A block whose empty line ends exactly at the limit was found above and still passes.
    if (head.size() >= limits.maxHeaderBytes) current = Verdict::HeaderTooLarge;
    return taken + appended;
  }
  const QByteArray block = head.left(end);
  head.clear();
  judge(block);
  // Only this call's share is counted: with 30 bytes held before and the block ending at 50, 20
  // new bytes are used and the rest is body or the next request.
  return taken + (end - before);
}

void WebRequestHeads::judge(const QByteArray& block) {
  QList<QPair<QByteArray, QByteArray>> headers;
  std::optional<qint64> length;
  bool lengthValid = true;
  bool transferCoded = false;
  const QList<QByteArray> lines = block.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    headers.append({name, value});
    const QByteArray key = name.toLower();
    if (key == "content-length") {
      const auto one = parseLength(value);
      // Repeated equal lengths are accepted; differing ones leave the body's end in doubt.
      if (!one || (length && *length != *one)) lengthValid = false;
      length = one;
    } else if (key == "transfer-encoding") {
      transferCoded = true;
    }
  }
  // The sender is judged first, so a foreign page gets 403 whatever length it declares.
  if (access.checkSender(headers)) {
    current = Verdict::Forbidden;
  } else if (transferCoded) {
    current = Verdict::LengthRequired;
  } else if (!lengthValid) {
    current = Verdict::Malformed;
  } else if (length.value_or(0) > limits.maxBodyBytes) {
    current = Verdict::BodyTooLarge;
  } else {
    remaining = length.value_or(0);
    ++passed;
  }
}

}  // namespace streamhop

#include "common/webdav/AnswerHead.h"

#include <QList>

namespace veyrun {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "HTTP/1.x NNN" followed by a blank and a reason, or nothing.
int statusOf(QByteArrayView line) {
  if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigit(line[7]) || line[8] != ' ') {
    return 0;
  }
  if (!isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11])) return 0;
  if (line.size() > 12 && line[12] != ' ') return 0;
  const int status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
  return status >= 100 ? status : 0;
}

// A field name: visible characters without separators.
bool isToken(QByteArrayView name) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 0x7f || QByteArrayView("\"(),/:;<=>?@[\\]{}").contains(c)) {
      return false;
    }
  }
  return true;
}

// A field value: visible characters, blanks and tabs. A NUL would end the value for Qt's number
// conversions ("Content-Length: 5\0 0" read as 5), and a lone CR ends a line for some readers.
bool isFieldValue(QByteArrayView value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < ' ' && byte != '\t') || byte == 0x7f) return false;
  }
  return true;
}

QByteArrayView withoutCarriageReturn(QByteArrayView line) {
  return line.endsWith('\r') ? line.chopped(1) : line;
}

}  // namespace

bool AnswerHead::asksOnlyBasic() const {
  bool basic = false;
  for (const auto& [name, value] : fields) {
    if (name != "www-authenticate") continue;
    // A field may hold several challenges, each a scheme and its parameters:
    // "Digest realm="a", nonce="b", Basic realm="a"". A parameter holds a '='.
    for (const QByteArray& item : value.split(',')) {
      const QByteArray trimmed = item.trimmed();
      const qsizetype blank = trimmed.indexOf(' ');
      const QByteArray token = blank < 0 ? trimmed : trimmed.left(blank);
      if (token.isEmpty() || token.contains('=')) continue;
      if (token.compare("basic", Qt::CaseInsensitive) != 0) return false;
      basic = true;
    }
  }
  return basic;
}

AnswerHeadRead readAnswerHead(QByteArrayView received) {
  AnswerHeadRead read;
  const QByteArrayView window = received.first(std::min(received.size(), maxAnswerHeadBytes));
  qsizetype start = 0;
  bool first = true;
  for (;;) {
    const qsizetype newline = window.indexOf('\n', start);
    if (newline < 0) {
      if (received.size() >= maxAnswerHeadBytes) read.state = AnswerHeadRead::State::malformed;
      return read;
    }
    const QByteArrayView line = withoutCarriageReturn(window.sliced(start, newline - start));
    start = newline + 1;
    if (first) {
      read.head.status = statusOf(line);
      if (read.head.status == 0) {
        read.state = AnswerHeadRead::State::malformed;
        return read;
      }
      first = false;
      continue;
    }
    if (line.isEmpty()) {
      read.head.length = start;
      read.state = AnswerHeadRead::State::complete;
      return read;
    }
    const qsizetype colon = line.indexOf(':');
    // Folded continuation lines, names that are not one token and values holding control
    // characters are not accepted.
    if (colon <= 0 || !isToken(line.first(colon)) || !isFieldValue(line.sliced(colon + 1))) {
      read.state = AnswerHeadRead::State::malformed;
      return read;
    }
    read.head.fields.emplace_back(line.first(colon).toByteArray().toLower(),
                                  line.sliced(colon + 1).toByteArray().trimmed());
  }
}

}  // namespace veyrun

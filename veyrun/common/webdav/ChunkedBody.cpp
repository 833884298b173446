/*
 * Turns an HTTP chunked body back into plain bytes while network reads of any size arrive. feed
 * passes chunk data straight on; in the other steps it gathers text in `line` until a newline, so
 * a line split over two reads is whole when takeLine sees it. The step goes round size, data and
 * dataEnd until a zero size leads to the trailer, whose empty line ends the body. Once the state
 * has left reading, further feeds change nothing.
 */
#include "common/webdav/ChunkedBody.h"

#include <algorithm>

namespace veyrun {
namespace {

// Hexadecimal digits of a chunk size; 15 of them stay within qint64.
constexpr qsizetype maxSizeDigits = 15;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ChunkedBody::State ChunkedBody::feed(QByteArrayView bytes) {
  while (current == State::reading && !bytes.isEmpty()) {
    if (step == Step::data) {
      const qsizetype take = qsizetype(std::min<qint64>(left, bytes.size()));
      if (overCap(take)) {
        current = State::tooLarge;
        break;
      }
      if (!consumer) {
        decoded.append(bytes.first(take));
      } else if (!consumer(bytes.first(take))) {
        current = State::refused;
        break;
      }
      bytes = bytes.sliced(take);
      left -= take;
      if (left == 0) step = Step::dataEnd;
      continue;
    }
    // The other steps read lines; the data's end is the empty line after it.
    const qsizetype newline = bytes.indexOf('\n');
    const QByteArrayView part = newline < 0 ? bytes : bytes.first(newline);
    // Checked before the append, so input without a newline cannot make `line` grow past the
    // limit.
    if (line.size() + part.size() > maxLineBytes) {
      current = State::malformed;
      break;
    }
    line.append(part);
    if (newline < 0) break;
    bytes = bytes.sliced(newline + 1);
    QByteArrayView text(line);
    if (text.endsWith('\r')) text.chop(1);
    takeLine(text);
    line.clear();
  }
  return current;
}

void ChunkedBody::takeLine(QByteArrayView text) {
  switch (step) {
    case Step::size:
      takeSizeLine(text);
      return;
    case Step::dataEnd:
      if (!text.isEmpty()) {
        current = State::malformed;
        return;
      }
      step = Step::size;
      return;
    case Step::trailer:
      if (text.isEmpty()) current = State::done;
      return;
    case Step::data:
      return;
  }
}

void ChunkedBody::takeSizeLine(QByteArrayView text) {
  // "1a2b" with optional ";extensions", which carry nothing for us.
  const qsizetype semicolon = text.indexOf(';');
  QByteArrayView digits = semicolon < 0 ? text : text.first(semicolon);
  while (!digits.isEmpty() && (digits.back() == ' ' || digits.back() == '\t')) digits.chop(1);
  if (digits.isEmpty() || digits.size() > maxSizeDigits) {
    current = State::malformed;
    return;
  }
  qint64 size = 0;
  for (const char c : digits) {
    const int value = hexValue(c);
    if (value < 0) {
      current = State::malformed;
      return;
    }
    // "1a" gives 1, then 1 * 16 + 10 = 26. A sign or an "0x" prefix fails in hexValue.
    size = size * 16 + value;
  }
  if (size == 0) {
    step = Step::trailer;
    return;
  }
  // Refused as soon as it is announced: none of it would be kept.
  if (overCap(size)) {
    current = State::tooLarge;
    return;
  }
  // Never zero here, so the data step has at least one byte to wait for.
  left = size;
  step = Step::data;
}

}  // namespace veyrun

/*
 * Counts its way through the requests of a connection without keeping their bodies. feed is the
 * loop: takeHead gathers a header block and startBody chooses the body's framing from it. A fixed
 * body is counted down by skip; a chunked one cycles through size line, data and line end until a
 * zero size leads to the trailers. finishRequest returns to Idle, so a further request in the same
 * buffer is followed too. refuse sets a verdict that stops the loop for good.
 */
#include "slam/helper/HttpRequestFraming.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <QList>

namespace veyrun {
namespace {

// A chunk-size line is a hexadecimal size with optional extensions; nothing honest needs
// more than this.
constexpr qint64 maxChunkLineBytes = 1024;

// `length` has no meaning when `chunked` is set, and neither counts when `valid` is false.
struct RequestBodyFraming {
  bool chunked = false;
  qint64 length = 0;
  bool valid = true;
};

QByteArrayView trimBlanks(QByteArrayView text) {
  while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) text = text.sliced(1);
  // A carriage return is cut only at the end, where splitting at "\n" leaves the one of a "\r\n".
  while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.chop(1);
  }
  return text;
}

// `lower` must already be in lower case. Only A to Z are folded, so no locale plays a part.
bool equalsLowerAscii(QByteArrayView text, QByteArrayView lower) {
  if (text.size() != lower.size()) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != lower[i]) return false;
  }
  return true;
}

// Decimal digits only, without sign or blanks inside; none on overflow.
std::optional<qint64> parseDecimal(QByteArrayView text) {
  // 18 digits reach at most 10^18 - 1, which fits a qint64, so the loop needs no overflow check.
  // Leading zeros count as digits.
  if (text.isEmpty() || text.size() > 18) return std::nullopt;
  qint64 value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A Content-Length value: one length, or a list of the same length repeated.
std::optional<qint64> parseContentLength(QByteArrayView value) {
  std::optional<qint64> length;
  qsizetype start = 0;
  // The `<=` has the item after a last comma read too: "5, 5" gives 5, while "5," ends in an empty
  // item and gives none, as does "5,6".
  while (start <= value.size()) {
    qsizetype end = value.indexOf(',', start);
    if (end < 0) end = value.size();
    const auto one = parseDecimal(trimBlanks(value.sliced(start, end - start)));
    if (!one || (length && *length != *one)) return std::nullopt;
    length = one;
    start = end + 1;
  }
  return length;
}

// Whether the last transfer coding of the list is "chunked".
bool endsInChunked(QByteArrayView value) {
  // "gzip, chunked" passes and "chunked, gzip" does not.
  const qsizetype comma = value.lastIndexOf(',');
  return equalsLowerAscii(trimBlanks(comma < 0 ? value : value.sliced(comma + 1)), "chunked");
}

// How the body after this header block is framed. A request with both framings, with
// differing lengths, or with a transfer coding that does not end in "chunked" cannot be
// followed (and is a classic smuggling vector), so it is invalid.
RequestBodyFraming bodyFramingOf(const QByteArray& head) {
  RequestBodyFraming framing;
  std::optional<qint64> length;
  bool transferCoded = false;
  bool sawLength = false;
  const QList<QByteArray> lines = head.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArrayView field(lines[i]);
    // A folded continuation line starts no field of its own.
    if (field.isEmpty() || field.front() == ' ' || field.front() == '\t') continue;
    const qsizetype colon = field.indexOf(':');
    // The closing empty line, a lone "\r" after the split, is passed over here.
    if (colon <= 0) continue;
    const QByteArrayView name = trimBlanks(field.first(colon));
    const QByteArrayView value = trimBlanks(field.sliced(colon + 1));
    if (equalsLowerAscii(name, "content-length")) {
      const auto one = parseContentLength(value);
      // `valid` is never set back to true, so one bad or differing field spoils the whole block,
      // whatever follows it.
      if (!one || (length && *length != *one)) framing.valid = false;
      sawLength = true;
      length = one;
    } else if (equalsLowerAscii(name, "transfer-encoding")) {
      if (!endsInChunked(value)) framing.valid = false;
      transferCoded = true;
    }
  }
  if (transferCoded && sawLength) framing.valid = false;
  framing.chunked = transferCoded;
  // Without either field the length is 0 and the request ends with its header block.
  framing.length = length.value_or(0);
  return framing;
}

// The chunk size of a chunk-size line: hexadecimal digits, then optional extensions.
std::optional<qint64> parseChunkSize(QByteArrayView line) {
  line = trimBlanks(line);
  qsizetype digits = 0;
  qint64 size = 0;
  while (digits < line.size()) {
    const char c = line[digits];
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (value < 0) break;
    // Checked before the shift: a size up to 2^59 - 1 becomes at most 2^63 - 1, and a larger one
    // would overflow.
    if (size > (std::numeric_limits<qint64>::max() >> 4)) return std::nullopt;
    size = (size << 4) | value;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  const QByteArrayView rest = trimBlanks(line.sliced(digits));
  // "1a;x=1" gives 26, and so does "1a ;x=1"; "1a b" is refused because something other than an
  // extension follows the digits.
  if (!rest.isEmpty() && rest.front() != ';') return std::nullopt;
  return size;
}

}  // namespace

HttpRequestFraming::Stage HttpRequestFraming::stage() const {
  switch (state) {
    case State::Idle:
      return Stage::BetweenRequests;
    case State::Head:
      return Stage::Header;
    default:
      return Stage::Body;
  }
}

qint64 HttpRequestFraming::announcedBodyBytes() const {
  switch (state) {
    case State::Idle:
    case State::Head:
      return 0;
    case State::FixedBody:
      return fixedLength;
    case State::ChunkData:
      // Counts the current chunk in full once its size is known: after a first size line "5\r\n"
      // this is 3 + 5 = 8, before any data has come.
      return bodyBytes + remaining;
    default:
      return bodyBytes;
  }
}

qint64 HttpRequestFraming::opaqueBytes() const {
  // After a refusal nothing may be skipped any more, which also makes skip leave the counters
  // alone.
  if (current != Verdict::Pass) return 0;
  return state == State::FixedBody || state == State::ChunkData ? remaining : 0;
}

void HttpRequestFraming::skip(qint64 count) {
  // Clamped so that a count too large cannot run over into the framing or request that follows.
  count = std::min(count, opaqueBytes());
  remaining -= count;
  // A fixed body needs no running count, as announcedBodyBytes answers from fixedLength.
  if (state == State::ChunkData) bodyBytes += count;
  if (remaining > 0) return;
  if (state == State::FixedBody) {
    finishRequest();
  } else if (state == State::ChunkData) {
    state = State::ChunkDataEnd;
  }
}

HttpRequestFraming::Verdict HttpRequestFraming::feed(QByteArrayView bytes) {
  while (!bytes.isEmpty() && current == Verdict::Pass) {
    if (const qint64 opaque = opaqueBytes(); opaque > 0) {
      const qint64 counted = std::min<qint64>(opaque, bytes.size());
      skip(counted);
      bytes = bytes.sliced(counted);
      continue;
    }
    switch (state) {
      case State::Idle:
        // Takes no byte itself; the next round passes the same bytes to takeHead. Idle thus lasts
        // until a byte of the next request is there.
        state = State::Head;
        line.clear();
        headBytes = 0;
        break;
      case State::Head:
        bytes = bytes.sliced(takeHead(bytes));
        break;
      case State::ChunkSize:
      case State::ChunkDataEnd:
        // May take less than all of `bytes`; the loop goes on with the rest in whatever state the
        // line led to.
        bytes = bytes.sliced(takeLine(bytes, maxChunkLineBytes));
        break;
      case State::Trailer:
        bytes = bytes.sliced(takeLine(bytes, limits.maxHeaderBytes));
        break;
      case State::FixedBody:
      case State::ChunkData:
        // Only reached with nothing left of them: a body of length zero.
        skip(0);
        break;
    }
  }
  return current;
}

qsizetype HttpRequestFraming::takeHead(QByteArrayView bytes) {
  qsizetype taken = 0;
  // Empty lines before a request line are tolerated, and counted against the header size.
  while (line.isEmpty() && taken < bytes.size() && (bytes[taken] == '\r' || bytes[taken] == '\n')) {
    ++taken;
    if (++headBytes > limits.maxHeaderBytes) {
      refuse(Verdict::HeaderTooLarge);
      return taken;
    }
  }
  if (taken == bytes.size()) return taken;
  const qsizetype before = line.size();
  // Not negative, as a larger headBytes has been refused. Copying no more than this keeps `line`
  // within maxHeaderBytes however large the buffer is.
  const qint64 room = limits.maxHeaderBytes - headBytes;
  const qsizetype appended = qsizetype(std::min<qint64>(room, bytes.size() - taken));
  line.append(bytes.sliced(taken, appended));
  // The block ends at its first empty line; the search starts early enough to find an
  // end split across two calls.
  const qsizetype from = std::max<qsizetype>(0, before - 2);
  qsizetype end = -1;
  // Each "\n" found ends a line; if "\n" or "\r\n" comes right after it, that is the empty line,
  // and `end` lies just past it.
  for (qsizetype i = line.indexOf('\n', from); i >= 0; i = line.indexOf('\n', i + 1)) {
    if (i + 1 < line.size() && line[i + 1] == '\n') {
      end = i + 2;
      break;
    }
    if (i + 2 < line.size() && line[i + 1] == '\r' && line[i + 2] == '\n') {
      end = i + 3;
      break;
    }
  }
  if (end < 0) {
    headBytes += appended;
    taken += appended;
    // A block whose empty line ends exactly at the limit was found above and passes; one that
    // fills the limit without an end is refused now.
    if (headBytes >= limits.maxHeaderBytes) refuse(Verdict::HeaderTooLarge);
    return taken;
  }
  // Body bytes may have been copied along. With 30 bytes held before, 50 appended and the end at
  // 60, only 30 are used, and the other 20 go back to feed.
  const qsizetype used = end - before;
  headBytes += used;
  line.truncate(end);
  startBody(line);
  // The same buffer gathers the chunk-size lines next, so it must start empty.
  line.clear();
  return taken + used;
}

void HttpRequestFraming::startBody(const QByteArray& head) {
  const RequestBodyFraming framing = bodyFramingOf(head);
  // Reset here and not in finishRequest, so each body starts its counts from zero.
  bodyBytes = 0;
  trailerBytes = 0;
  if (!framing.valid) {
    refuse(Verdict::Malformed);
  } else if (framing.chunked) {
    state = State::ChunkSize;
  } else if (framing.length > limits.maxBodyBytes) {
    refuse(Verdict::BodyTooLarge);
  } else if (framing.length == 0) {
    // No body byte will come to end this request, so it is completed at once.
    finishRequest();
  } else {
    state = State::FixedBody;
    remaining = framing.length;
    fixedLength = framing.length;
  }
}

qsizetype HttpRequestFraming::takeLine(QByteArrayView bytes, qint64 maxLine) {
  const qsizetype newline = bytes.indexOf('\n');
  // Without a line end everything is taken and kept in `line` until a later call brings the rest.
  const qsizetype taken = newline < 0 ? bytes.size() : newline + 1;
  if (state == State::Trailer) {
    // Summed over all trailer lines, so many short ones meet the limit as well as one long one.
    trailerBytes += taken;
    if (trailerBytes > limits.maxHeaderBytes) {
      refuse(Verdict::HeaderTooLarge);
      return taken;
    }
  } else {
    // Framing counts as body, so a body of many tiny chunks reaches the limit by its size lines
    // and line ends too.
    bodyBytes += taken;
    if (bodyBytes > limits.maxBodyBytes) {
      refuse(Verdict::BodyTooLarge);
      return taken;
    }
  }
  // Measured with what earlier calls left in `line`, and before the append, so a line sent in
  // pieces cannot outgrow the limit.
  if (line.size() + taken > maxLine) {
    refuse(state == State::Trailer ? Verdict::HeaderTooLarge : Verdict::Malformed);
    return taken;
  }
  line.append(bytes.first(taken));
  if (newline >= 0) endLine();
  return taken;
}

void HttpRequestFraming::endLine() {
  // Emptied before the line is acted on, so the next one starts in a clean buffer.
  const QByteArray text = std::exchange(line, QByteArray());
  // chopped drops the "\n" and trimBlanks the "\r", so both line endings read alike.
  const QByteArrayView content = trimBlanks(QByteArrayView(text).chopped(1));
  switch (state) {
    case State::ChunkSize:
      chunkSizeLine(content);
      return;
    case State::ChunkDataEnd:
      // Chunk data must be followed by a bare line end; data longer than its announced size shows
      // up here.
      if (!content.isEmpty()) {
        refuse(Verdict::Malformed);
      } else {
        state = State::ChunkSize;
      }
      return;
    case State::Trailer:
      // A trailer line with content is dropped; only the empty line ends the request.
      if (content.isEmpty()) finishRequest();
      return;
    default:
      return;
  }
}

void HttpRequestFraming::chunkSizeLine(QByteArrayView content) {
  const auto size = parseChunkSize(content);
  if (!size) {
    refuse(Verdict::Malformed);
  } else if (*size == 0) {
    // The zero chunk ends the data but not the request, which still needs its closing empty line.
    state = State::Trailer;
  } else if (*size > limits.maxBodyBytes - bodyBytes) {
    refuse(Verdict::BodyTooLarge);
  } else {
    state = State::ChunkData;
    remaining = *size;
  }
}

void HttpRequestFraming::finishRequest() {
  state = State::Idle;
  remaining = 0;
  ++completed;
}

void HttpRequestFraming::refuse(Verdict verdict) {
  // `state` is left as it was, so stage() still tells where the request was refused.
  current = verdict;
  line.clear();
}

}  // namespace veyrun

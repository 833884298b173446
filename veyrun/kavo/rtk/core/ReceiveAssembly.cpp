#include "kavo/rtk/core/ReceiveAssembly.h"

#include <vector>

#include "kavo/rtk/core/RtkConsole.h"
#include "utils/SentenceChecksum.h"

namespace kavo {
namespace {

bool isPieceLead(QChar c) {
  return c == QLatin1Char('$') || c == QLatin1Char('#');
}

constexpr qsizetype checksumFieldLength = 3;

}  // namespace

QStringList ReceiveAssembly::feed(QStringView chunk) {
  // What stays between chunks is either one piece that has no checksum field yet (its lead
  // at 0, no other lead) or text with no lead at all. So only the new text can hold leads,
  // and a checksum field can start no earlier than two characters before it.
  const qsizetype oldSize = buffer.size();
  const bool startsWithPiece = oldSize > 0 && isPieceLead(buffer.front());
  buffer.append(chunk);

  std::vector<qsizetype> leads;
  if (startsWithPiece) leads.push_back(0);
  for (qsizetype i = oldSize; i < buffer.size(); ++i) {
    if (isPieceLead(buffer[i])) leads.push_back(i);
  }
  if (leads.empty()) {
    keepWithinCap();
    return {};
  }

  const QStringView text(buffer);
  QStringList valid;
  QString rest;
  for (std::size_t k = 0; k < leads.size(); ++k) {
    const qsizetype start = leads[k];
    const qsizetype end = k + 1 < leads.size() ? leads[k + 1] : text.size();
    const QStringView piece = text.sliced(start, end - start);
    const qsizetype scanFrom = (k == 0 && startsWithPiece) ? qMax<qsizetype>(0, oldSize - 2) : 0;
    const qsizetype first = veyrun::checksumFieldIndex(piece, scanFrom);
    if (first >= 0 && veyrun::hasValidChecksum(piece)) valid.append(piece.toString());
    if (k + 1 < leads.size()) continue;
    if (first < 0) {
      rest = piece.toString();
    } else {
      qsizetype last = first;
      for (qsizetype next = first;
           (next = veyrun::checksumFieldIndex(piece, last + checksumFieldLength)) >= 0;) {
        last = next;
      }
      rest = piece.sliced(last + checksumFieldLength).toString();
    }
  }
  buffer = std::move(rest);
  if (!valid.isEmpty()) overflowReported = false;
  keepWithinCap();
  return valid;
}

void ReceiveAssembly::keepWithinCap() {
  if (buffer.size() <= cap) return;
  // Text this old can no longer be part of a sentence. Dropping down to half the cap keeps
  // the cost per character constant while the stream goes on without one.
  buffer.remove(0, buffer.size() - cap / 2);
  if (!overflowReported) {
    qCWarning(rtkConsole) << "receive buffer passed" << cap
                          << "characters without a complete sentence; dropping its oldest text";
    overflowReported = true;
  }
}

}  // namespace kavo

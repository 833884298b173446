#include "slam/src/protocol/LiveFrameSplitter.h"

#include <QLoggingCategory>
#include <QtEndian>

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(lcSplitter, "veyrun.live.splitter")

constexpr char magicBytes[] = {'\xFF', '\x70', '\xC4', '\x25'};
constexpr QByteArrayView magic(magicBytes, sizeof(magicBytes));
constexpr qsizetype frameOverhead = SlamAlgData::headerBytes + SlamAlgData::trailerBytes;

}  // namespace

std::vector<SlamAlgData> LiveFrameSplitter::feed(QByteArrayView chunk) {
  buffer.append(chunk);
  std::vector<SlamAlgData> decoded;
  qsizetype start = 0;  // bytes before it are consumed; removed once, after the loop
  qint64 skipped = 0;
  while (buffer.size() - start >= SlamAlgData::headerBytes) {
    const qsizetype p = QByteArrayView(buffer).indexOf(magic, start);
    if (p < 0) {
      // Only a magic split at the end can still become a frame.
      const qsizetype keep = std::min<qsizetype>(buffer.size() - start, magic.size() - 1);
      skipped += buffer.size() - keep - start;
      start = buffer.size() - keep;
      break;
    }
    skipped += p - start;
    start = p;
    if (buffer.size() - p < SlamAlgData::headerBytes) break;
    // The length is untrusted: a magic inside garbage could claim up to 4 GiB and hold every
    // good frame back. A frame larger than the buffer cap is no frame; look one byte further.
    const qint64 total =
        qint64{qFromBigEndian<quint32>(buffer.constData() + p + 8)} + frameOverhead;
    if (total > cap) {
      ++skipped;
      start = p + 1;
      continue;
    }
    if (buffer.size() - p < total) break;
    Result<SlamAlgData, SlamAlgDataError> value =
        SlamAlgData::decode(QByteArrayView(buffer).sliced(p, total));
    if (value) {
      decoded.push_back(std::move(*value));
    } else {
      qCWarning(lcSplitter).noquote() << "Error decoding data:" << value.error().detail;
      dropped += total;
    }
    start = p + total;
  }
  buffer.remove(0, start);
  if (skipped > 0) {
    dropped += skipped;
    qCDebug(lcSplitter) << "dropped" << skipped << "bytes outside frames";
  }
  if (buffer.size() > cap) {
    qCWarning(lcSplitter) << "receive buffer passed" << cap << "bytes; dropped" << buffer.size()
                          << "bytes";
    dropped += buffer.size();
    buffer.clear();
  }
  return decoded;
}

void LiveFrameSplitter::clear() {
  buffer.clear();
}

}  // namespace veyrun

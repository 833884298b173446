/*
 * Fetches a file as a probe of its first bytes plus at most two further pieces that run side by
 * side, then appends those pieces to the probe's file. Pieces are numbered from 0, the probe, and
 * that number selects both the file on disk and the slot in the shared byte counters. The total
 * stays 0 until the probe answers, which mutes progress and leaves the probe's total unchecked.
 * Later pieces resume from what an earlier attempt left on disk. The caller judges the joined file
 * and only then discards the pieces.
 */
#include "common/range_download/RangeDownload.h"

#include <unistd.h>

#include <algorithm>

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "utils/log/LogUtils.h"

namespace veyrun {

namespace {

const QString rangeTag = QStringLiteral("RangeDownload");

// Rounds up for a non-negative a and a positive b: ceilDiv(7, 2) is 8 / 2 = 4.
qint64 ceilDiv(qint64 a, qint64 b) {
  return (a + b - 1) / b;
}

TransferError fileFault(QString message) {
  return TransferError{.kind = TransferErrorKind::file, .message = std::move(message)};
}

void logMergeFailure(const QString& keep, const QString& piece) {
  LogUtils::e(rangeTag, QStringLiteral("createCallback"),
              QStringLiteral("failed merge (") + keep + QStringLiteral(" ,") + piece +
                  QStringLiteral(" ) to ") + keep);
}

}  // namespace

// Adds the whole of one file to the end of another. A false return may leave part of the source
// already appended, so the target must then not be used as a whole.
bool appendFile(const QString& to, const QString& from) {
  QFile target(to);
  QFile source(from);
  if (!target.open(QIODevice::WriteOnly | QIODevice::Append) || !source.open(QIODevice::ReadOnly)) {
    return false;
  }
  if (!target.flush()) return false;
  // The kernel copies between the two files without a trip through this process.
  qint64 left = source.size();
  while (left > 0) {
    const ssize_t copied =
        ::copy_file_range(source.handle(), nullptr, target.handle(), nullptr,
                          static_cast<size_t>(std::min<qint64>(left, 1 << 30)), 0);
    if (copied <= 0) break;
    left -= copied;
  }
  if (left > 0) {
    // A file system without in-kernel copies: the rest goes through a buffer.
    if (!source.seek(source.size() - left) || !target.seek(target.size())) return false;
    constexpr qint64 chunk = 1024 * 1024;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
      const qint64 got = source.read(buffer.data(), chunk);
      if (got < 0) return false;
      if (got == 0) break;
      if (target.write(buffer.constData(), got) != got) return false;
    }
  }
  // Written bytes may still sit in the QFile buffer, so a full disk can show only here.
  return target.flush();
}

RangeDownload::RangeDownload(QUrl url, QString savePath, CancelToken cancelToken,
                             Progress onReceiveProgress, TransferTimeouts timeouts)
    : url(std::move(url)),
      savePath(std::move(savePath)),
      cancelToken(std::move(cancelToken)),
      onReceiveProgress(std::move(onReceiveProgress)),
      timeouts(timeouts) {}

// Built from the save path and the number alone, so a later attempt finds the same pieces: "a.pkg"
// and 2 give "a.pkgtemp2".
QString RangeDownload::piecePath(int piece) const {
  return savePath + QStringLiteral("temp") + QString::number(piece);
}

// Span ends are exclusive. With a probe size of 100 and 100 bytes probed, a total of 1000 leaves
// 900, counts 10 pieces and is halved into 100-550 and 550-1000. A total of 250 counts 3 and
// becomes 100-200 and 200-250.
std::vector<PieceSpan> RangeDownload::planPieces(qint64 total, qint64 probed) {
  const qint64 reserved = total - probed;
  // The probe already brought the entire file; with no spans the join has nothing to add.
  if (reserved <= 0) return {};
  const qint64 pieces = ceilDiv(reserved, probeSize) + 1;
  const qint64 size = pieces > 3 ? ceilDiv(reserved, 2) : probeSize;
  // A rest that fits one piece is asked for whole: a second span would start past the end.
  if (probed + size >= total) return {PieceSpan{.first = probed, .end = total}};
  return {PieceSpan{.first = probed, .end = probed + size},
          PieceSpan{.first = probed + size, .end = total}};
}

QCoro::Task<tl::expected<DownloadResponse, TransferError>> RangeDownload::downloadWithChunks() {
  total = 0;
  received = {};
  preloaded = {};
  auto probe = co_await downloadChunk(PieceSpan{.first = 0, .end = probeSize}, 0, false);
  if (!probe) co_return tl::unexpected(probe.error());
  if (probe->status == 206) {
    qInfo().noquote() << "This http protocol support range download";
    // Neither optional can be empty here: a ranged 206 without a usable range or a length has
    // already failed the transfer.
    const ContentRange range = *probe->contentRange;
    // The transfer made sure the range starts at 0, so a last byte of 99 means 100 bytes.
    const qint64 probed = range.last + 1;
    if (*probe->contentLength != probed || probe->written != probed) {
      co_return tl::unexpected(
          TransferError{.kind = TransferErrorKind::protocol,
                        .message = QStringLiteral("the probe's length does not match its range")});
    }
    // Must be set before the pieces start: each one passes it on as the size its answer has to
    // name.
    total = range.total;
    const auto spans = planPieces(total, probed);
    std::vector<QCoro::Task<TransferResult>> runs;
    // Tasks start at once: the pieces come in side by side.
    for (std::size_t i = 0; i < spans.size(); ++i) {
      runs.push_back(downloadChunk(spans[i], static_cast<int>(i) + 1));
    }
    std::optional<TransferError> firstError;
    // Every run is awaited even after one has failed, because they all use this object's counters
    // and network. The error kept is the first in piece order, not in time.
    for (auto& run : runs) {
      auto result = co_await std::move(run);
      if (!result && !firstError) firstError = result.error();
    }
    if (firstError) co_return tl::unexpected(*firstError);
    auto joined = joinPieces(static_cast<int>(spans.size()));
    if (!joined) co_return tl::unexpected(joined.error());
    co_return DownloadResponse{.statusCode = 200,
                               .statusMessage = QStringLiteral("Download success."),
                               .file = wholeFile()};
  }
  if (probe->status == 200) {
    qInfo().noquote() << "The protocol does not support resume-able downloads, and regular "
                         "downloads will be used.";
    auto plain = co_await downloadPlain();
    co_return plain;
  }
  qInfo().noquote() << "The request encountered a problem, please handle it yourself";
  // Statuses of 400 and above have already failed, so this is some other answer; it names no file.
  co_return DownloadResponse{.statusCode = probe->status, .statusMessage = probe->reason};
}

QCoro::Task<tl::expected<DownloadResponse, TransferError>> RangeDownload::downloadPlain() {
  // Into the probe's piece file: the package's own name is given only to a proven whole.
  FileRequest request{
      .url = url,
      .range = std::nullopt,
      .file = wholeFile(),
      .progress =
          [this](qint64 got, qint64 expected) {
            if (onReceiveProgress) onReceiveProgress(got, expected);
          },
  };
  auto result = co_await streamToFile(network, std::move(request), cancelToken, timeouts);
  if (!result) {
    // A plain body has no range to resume from, so a partial one is of no use.
    QFile::remove(wholeFile());
    co_return tl::unexpected(result.error());
  }
  co_return DownloadResponse{
      .statusCode = result->status, .statusMessage = result->reason, .file = wholeFile()};
}

// Returns the first byte still to be fetched and records in preloaded how many the piece file
// already holds.
qint64 RangeDownload::resumePiece(PieceSpan span, int piece) {
  const QString piecePathN = piecePath(piece);
  const QString keep = keepPath(piece);
  // A keep file is what an older release left while it fetched the rest of the piece. With the
  // piece file beside it, a kill may have come inside their join: neither can be trusted.
  if (QFile::exists(keep)) {
    if (QFile::exists(piecePathN)) {
      logMergeFailure(keep, piecePathN);
      QFile::remove(piecePathN);
      QFile::remove(keep);
    } else {
      // Alone, the keep file holds the start of the piece, so it takes the piece's name and is
      // resumed like one.
      QFile::rename(keep, piecePathN);
    }
  }
  preloaded[piece] = 0;
  if (!QFile::exists(piecePathN)) return span.first;
  const qint64 length = QFileInfo(piecePathN).size();
  qInfo().noquote() << "good job start:" + QString::number(span.first) +
                           " length:" + QString::number(length);
  // For a span of 100-200, 40 bytes on disk resume at 140 and 100 bytes give 200, a finished
  // piece. 120 bytes would reach 220, so that file is dropped and the piece starts over at 100.
  if (span.first + length <= span.end) {
    // The bytes on disk are the piece's first bytes in order: the request appends the rest.
    preloaded[piece] = length;
    return span.first + length;
  }
  qInfo().noquote() << "delete on oversized, " + QString::number(span.first + length) +
                           ", end: " + QString::number(span.end);
  QFile::remove(piecePathN);
  return span.first;
}

QCoro::Task<TransferResult> RangeDownload::downloadChunk(PieceSpan span, int piece, bool isMerge) {
  const qint64 start = isMerge ? resumePiece(span, piece) : span.first;
  // A probe never resumes: zero here also makes its request empty the old file instead of
  // appending to it.
  if (!isMerge) preloaded[piece] = 0;
  received[piece] = preloaded[piece];
  // A request would be malformed here: for a span ending at 200 it would ask for bytes 200-199.
  if (isMerge && start == span.end) {
    // An earlier attempt fetched the whole piece.
    reportProgress();
    TransferAnswer kept;
    kept.status = 206;
    co_return kept;
  }
  qDebug().noquote() << "piece" << piece << "bytes" << start << "-" << span.end - 1;
  // HTTP ranges include their last byte while spans do not, so 100-200 is asked for as bytes
  // 100-199.
  FileRequest request{
      .url = url,
      .range = std::pair{start, span.end - 1},
      .file = piecePath(piece),
      .progress =
          [this, piece](qint64 got, qint64 /*expected*/) {
            // The count covers this request only, so bytes kept from an earlier attempt are added:
            // 40 on disk and 10 received make 50.
            received[piece] = got + preloaded[piece];
            reportProgress();
          },
      .probe = !isMerge,
      .expectedTotal = total > 0 ? std::optional<qint64>(total) : std::nullopt,
      .append = preloaded[piece] > 0,
  };
  auto result = co_await streamToFile(network, std::move(request), cancelToken, timeouts);
  if (!result) co_return result;
  // The transfer accepts a range that ends early, but a short piece would shift all that is joined
  // after it. The probe is exempt, as the file may be smaller than the probe.
  if (isMerge && QFileInfo(piecePath(piece)).size() != span.end - span.first) {
    co_return tl::unexpected(fileFault(QStringLiteral("piece ") + QString::number(piece) +
                                       QStringLiteral(" does not have its length")));
  }
  co_return result;
}

tl::expected<void, TransferError> RangeDownload::joinPieces(int pieces) {
  // The pieces stay until the whole is proven: a kill during the join leaves them for the next
  // attempt, whose probe starts the head afresh.
  const QString head = wholeFile();
  // Starts at 1 because the head already is piece 0, and goes in ascending order because each
  // append lands at the current end.
  for (int piece = 1; piece <= pieces; ++piece) {
    if (!appendFile(head, piecePath(piece))) {
      return tl::unexpected(fileFault(QStringLiteral("cannot join piece ") +
                                      QString::number(piece) + QStringLiteral(" into ") + head));
    }
  }
  return {};
}

// Also removes piece 0, the file the whole is joined in, so call it only once that file has been
// moved away or rejected.
void RangeDownload::discardPieces() const {
  for (std::size_t piece = 0; piece < received.size(); ++piece) {
    QFile::remove(piecePath(static_cast<int>(piece)));
    QFile::remove(keepPath(static_cast<int>(piece)));
  }
}

// Sums all slots, so the probe and resumed bytes count as received.
void RangeDownload::reportProgress() {
  if (!onReceiveProgress || total == 0) return;
  qint64 sum = 0;
  for (const qint64 bytes : received) sum += bytes;
  onReceiveProgress(sum, total);
}

}  // namespace veyrun

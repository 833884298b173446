#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "common/range_download/HttpFileTransfer.h"
#include "utils/CancelToken.h"

namespace veyrun {

// The outcome of a whole download as rangeDownload reports it.
struct DownloadResponse {
  int statusCode = 0;
  QString statusMessage;
  // The whole file as it came, still beside the package; empty when none came.
  QString file{};
};

// The byte span [first, end) of one piece after the probe.
struct PieceSpan {
  qint64 first = 0;
  qint64 end = 0;
  bool operator==(const PieceSpan&) const = default;
};

// One download job: a probe of the first bytes tells whether the server serves ranges; then
// the rest comes in at most two parallel pieces, each resuming what an earlier attempt left in
// its piece file beside the target, and the pieces are joined behind the probe's bytes in its
// piece file. A server that answers the probe with the whole file gets one plain download into
// that file. The target itself is never written: the caller gives the whole its name once it is
// proven. UI thread only.
class RangeDownload {
 public:
  static constexpr qint64 probeSize = 102;

  using Progress = std::function<void(qint64 received, qint64 total)>;

  RangeDownload(QUrl url, QString savePath, CancelToken cancelToken, Progress onReceiveProgress,
                TransferTimeouts timeouts = {});
  RangeDownload(const RangeDownload&) = delete;
  RangeDownload& operator=(const RangeDownload&) = delete;

  // The whole download; the job must outlive the task.
  [[nodiscard]] QCoro::Task<tl::expected<DownloadResponse, TransferError>> downloadWithChunks();

  // The pieces after a probe of `probed` bytes of a `total`-byte file: none when the probe got
  // everything, one when the rest fits one piece, else two; never an empty or inverted span.
  [[nodiscard]] static std::vector<PieceSpan> planPieces(qint64 total, qint64 probed);

  // The piece files: target + "temp" + n, and the keep file with "_pre" behind it.
  [[nodiscard]] QString piecePath(int piece) const;
  [[nodiscard]] QString keepPath(int piece) const {
    return piecePath(piece) + QStringLiteral("_pre");
  }
  // Where the whole file stands once the download is complete.
  [[nodiscard]] QString wholeFile() const { return piecePath(0); }
  // Removes every piece file, the whole file included.
  void discardPieces() const;

 private:
  [[nodiscard]] QCoro::Task<TransferResult> downloadChunk(PieceSpan span, int piece,
                                                          bool isMerge = true);
  // Takes the bytes an earlier attempt left of the piece; returns where the request starts
  // (the span's end when the piece is on disk whole).
  [[nodiscard]] qint64 resumePiece(PieceSpan span, int piece);
  [[nodiscard]] QCoro::Task<tl::expected<DownloadResponse, TransferError>> downloadPlain();
  [[nodiscard]] tl::expected<void, TransferError> joinPieces(int pieces);
  void reportProgress();

  QUrl url;
  QString savePath;
  CancelToken cancelToken;
  Progress onReceiveProgress;
  TransferTimeouts timeouts;
  QNetworkAccessManager network;
  std::array<qint64, 3> received{};
  std::array<qint64, 3> preloaded{};
  qint64 total = 0;
};

// Appends `from` to `to`; false when it fails.
[[nodiscard]] bool appendFile(const QString& to, const QString& from);

}  // namespace veyrun

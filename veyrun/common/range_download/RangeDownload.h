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
};

// The byte span [first, end) of one piece after the probe.
struct PieceSpan {
  qint64 first = 0;
  qint64 end = 0;
  bool operator==(const PieceSpan&) const = default;
};

// One download job: a probe of the first bytes tells whether the server serves ranges; then
// the rest comes in at most two parallel pieces, each resuming what an earlier attempt left in
// its piece file beside the target, and the pieces are joined into the target. A server that
// answers the probe with the whole file gets one plain download. UI thread only.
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

 private:
  [[nodiscard]] QCoro::Task<TransferResult> downloadChunk(PieceSpan span, int piece,
                                                          bool isMerge = true);
  // Takes the bytes an earlier attempt left of the piece; returns where the request starts.
  [[nodiscard]] qint64 resumePiece(PieceSpan span, int piece);
  // After the piece's request: the kept bytes in front of the new ones, under the piece's name.
  [[nodiscard]] bool mergeKept(int piece);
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

// Appends `from` to `to` and deletes `from`; false when either step fails.
[[nodiscard]] bool appendAndRemove(const QString& to, const QString& from);

}  // namespace veyrun

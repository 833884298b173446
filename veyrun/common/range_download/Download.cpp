#include "common/range_download/Download.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>

#include "common/range_download/RangeDownload.h"
#include "utils/DurableRename.h"
#include "utils/FileMd5.h"

namespace veyrun {

namespace {

// Prints percentages and passes on only counts that do not go back.
class ProgressRule {
 public:
  ProgressRule(std::function<void(qint64, qint64)> onProgress, CancelToken cancelToken)
      : onProgress(std::move(onProgress)), cancelToken(std::move(cancelToken)) {}

  void operator()(qint64 received, qint64 total) {
    if (!startTime.isValid()) startTime.start();
    if (total <= 0) return;
    const qint64 percent = received * 100 / total;
    qInfo().noquote() << QString::number(percent) + "%";
    if (percent == 100) {
      const qint64 ms = startTime.elapsed();
      qInfo().noquote() << QString::number(static_cast<double>(ms) / 1000.0) + "s";
      qInfo().noquote() << QString::number(ms / 60000) + "m" + QString::number((ms / 1000) % 60) +
                               "s";
    }
    if (percent > 100) cancelToken.cancel(QStringLiteral("more bytes than the file has"));
    if (received >= lastReceived) {
      lastReceived = received;
      if (onProgress) onProgress(received, total);
    }
  }

 private:
  std::function<void(qint64, qint64)> onProgress;
  CancelToken cancelToken;
  QElapsedTimer startTime;
  qint64 lastReceived = 0;
};

}  // namespace

QString downloadFaultText(const DownloadFault& fault) {
  return std::visit(
      [](const auto& error) -> QString {
        using Error = std::decay_t<decltype(error)>;
        if constexpr (std::is_same_v<Error, DownloadError>) {
          return error.toString();
        } else {
          return error.message;
        }
      },
      fault);
}

QCoro::Task<tl::expected<void, DownloadFault>> rangeDownload(QString url, QString savePath,
                                                             CancelToken cancelToken,
                                                             RangeDownloadCallbacks callbacks,
                                                             QString md5,
                                                             TransferTimeouts timeouts) {
  if (md5.isEmpty()) co_return tl::unexpected(DownloadFault(DownloadError{}));
  qInfo().noquote() << "start rangeDownload";
  RangeDownload job(QUrl(url), savePath, cancelToken,
                    ProgressRule(callbacks.onProgress, cancelToken), timeouts);
  auto response = co_await job.downloadWithChunks();
  if (!response) co_return tl::unexpected(DownloadFault(response.error()));

  // The whole file waits beside the package until its digest proves it; without one (an answer
  // that brought no file) the package already under its name is judged as it stands.
  const QString whole = response->file.isEmpty() ? savePath : response->file;
  auto digest = co_await getFileMd5(whole);
  if (!digest) {
    qInfo().noquote() << "Unable to generate file checksum: " + digest.error();
    if (callbacks.onFail) callbacks.onFail(DigestFileError{digest.error()});
  } else if (*digest != md5) {
    // Pieces that do not make the package are fetched again, never resumed.
    job.discardPieces();
    // The upgrade page would take a package on disk for a proven one.
    QFile::remove(savePath);
    if (callbacks.onFail) callbacks.onFail(DownloadError{});
  } else if (whole != savePath && !replaceDurably(whole, savePath)) {
    if (callbacks.onFail) {
      callbacks.onFail(DigestFileError{QStringLiteral("cannot move ") + whole +
                                       QStringLiteral(" to ") + savePath});
    }
  } else {
    job.discardPieces();
    if (callbacks.onSuccess) callbacks.onSuccess();
  }
  qInfo().noquote() << "statusCode: " + QString::number(response->statusCode) +
                           ", statusMessage: " + response->statusMessage;
  co_return tl::expected<void, DownloadFault>{};
}

}  // namespace veyrun

/*
 * Streams the body of one GET into a file while the coroutine waits in a single co_await. Until
 * then the reply's signals, two timers and the cancel token drive the work, sharing a few locals:
 * the first failure, whether headers were seen, and whether a probe stopped there. Headers are
 * judged before a body byte is written. A handler that gives up only records the cause and queues
 * an abort; the abort finishes the reply, the coroutine resumes, and the code after the wait
 * chooses the result.
 */
#include "common/range_download/HttpFileTransfer.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

namespace veyrun {

namespace {

TransferError fault(TransferErrorKind kind, QString message) {
  return TransferError{.kind = kind, .message = std::move(message)};
}

QByteArray rangeHeader(const std::pair<qint64, qint64>& range) {
  return "bytes=" + QByteArray::number(range.first) + "-" + QByteArray::number(range.second);
}

// Why the answer's headers cannot be used for this request; none when they can.
std::optional<TransferError> judgeHeaders(const FileRequest& request, TransferAnswer& answer,
                                          QNetworkReply& reply) {
  // Stays 0 when the reply carries no HTTP status.
  answer.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  if (reply.hasRawHeader("content-range")) {
    answer.contentRange = parseContentRange(reply.rawHeader("content-range"));
  }
  if (reply.hasRawHeader("content-length")) {
    answer.contentLength = parseContentLength(reply.rawHeader("content-length"));
  }
  if (answer.status >= 400) {
    return fault(TransferErrorKind::status,
                 QStringLiteral("HTTP ") + QString::number(answer.status) + u' ' + answer.reason);
  }
  // A 200 to a ranged request passes here on purpose: the caller treats it differently for a probe
  // and for a piece.
  if (!request.range || answer.status != 206) return std::nullopt;
  if (!answer.contentRange) {
    return fault(TransferErrorKind::protocol,
                 QStringLiteral("the partial answer has no usable content-range: ") +
                     QString::fromLatin1(reply.rawHeader("content-range")));
  }
  // The start must match exactly, but the end may fall short, as when the file is smaller than the
  // range: asking for bytes 0-999 of a 500-byte file gives 0-499.
  if (answer.contentRange->first != request.range->first ||
      answer.contentRange->last > request.range->second) {
    return fault(TransferErrorKind::protocol, QStringLiteral("the server sent another range"));
  }
  if (request.expectedTotal && answer.contentRange->total != *request.expectedTotal) {
    return fault(TransferErrorKind::protocol, QStringLiteral("the file changed on the server"));
  }
  // The length is what later tells a complete body from a cut one.
  if (!answer.contentLength) {
    return fault(TransferErrorKind::protocol, QStringLiteral("the partial answer has no length"));
  }
  return std::nullopt;
}

}  // namespace

QString transferErrorText(const TransferError& error) {
  return error.message;
}

QCoro::Task<TransferResult> streamToFile(QNetworkAccessManager& network, FileRequest request,
                                         CancelToken token, TransferTimeouts timeouts) {
  // Checked before the file is opened, because opening with Truncate would already empty it.
  if (token.isCancelled()) {
    co_return tl::unexpected(fault(TransferErrorKind::cancelled, QStringLiteral("cancelled")));
  }
  QFile file(request.file);
  const QIODevice::OpenMode mode =
      QIODevice::WriteOnly | (request.append ? QIODevice::Append : QIODevice::Truncate);
  if (!file.open(mode)) {
    co_return tl::unexpected(
        fault(TransferErrorKind::file, QStringLiteral("cannot write ") + request.file +
                                           QStringLiteral(": ") + file.errorString()));
  }
  QNetworkRequest httpRequest(request.url);
  if (request.range) httpRequest.setRawHeader("range", rangeHeader(*request.range));
  // Ranges of a compressed body would not be the file's bytes.
  httpRequest.setRawHeader("accept-encoding", "identity");
  // Deleted through the event loop, since the coroutine may be resumed from the reply's own
  // finished signal and end while that signal is still being delivered.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      network.get(httpRequest), [](QNetworkReply* r) { r->deleteLater(); });

  TransferAnswer answer;
  std::optional<TransferError> failure;
  bool headersSeen = false;
  bool stoppedAtHeaders = false;
  // The abort runs from the event loop: the reply's finish resumes this coroutine, which must
  // not happen inside one of the handlers below.
  const auto abortLater = [raw = reply.get()] {
    QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
  };
  const auto fail = [&](TransferError error) {
    // The first cause wins. A later time-out or cancellation must not replace it, nor turn a probe
    // that ended as planned into a failure.
    if (failure || stoppedAtHeaders) return;
    failure = std::move(error);
    abortLater();
  };

  QTimer connectTimer;
  connectTimer.setSingleShot(true);
  QTimer idleTimer;
  idleTimer.setSingleShot(true);
  QObject::connect(&connectTimer, &QTimer::timeout, reply.get(), [&] {
    fail(fault(TransferErrorKind::timeout, QStringLiteral("no answer within the connect time")));
  });
  QObject::connect(&idleTimer, &QTimer::timeout, reply.get(), [&] {
    fail(fault(TransferErrorKind::timeout, QStringLiteral("the transfer stalled")));
  });
  // The callback refers to locals of this coroutine, so the subscription has to be ended before
  // they go.
  Subscription cancelWatch = token.onCancel([&](const QString& reason) {
    fail(fault(TransferErrorKind::cancelled, QStringLiteral("cancelled: ") + reason));
  });
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
    idleTimer.start(timeouts.inactivity);
    // Later header changes only restart the idle timer; the answer is judged once.
    if (std::exchange(headersSeen, true)) return;
    connectTimer.stop();
    if (auto refused = judgeHeaders(request, answer, *reply)) {
      fail(std::move(*refused));
      return;
    }
    // The whole file came instead of the range. A probe ends here with status 200 so its caller
    // can choose a plain download; for a piece, these bytes would land at the wrong place in the
    // file.
    if (request.range && answer.status == 200) {
      if (request.probe) {
        stoppedAtHeaders = true;
        abortLater();
      } else {
        fail(fault(TransferErrorKind::protocol,
                   QStringLiteral("the server sent the whole file for a range")));
      }
    }
  });
  QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), [&] {
    idleTimer.start(timeouts.inactivity);
    // Read before the checks, so that bytes of a refused answer are drained and dropped rather
    // than left in the reply's buffer.
    const QByteArray bytes = reply->readAll();
    if (failure || stoppedAtHeaders || !headersSeen) return;
    if (file.write(bytes) != bytes.size()) {
      fail(fault(TransferErrorKind::file, QStringLiteral("cannot write ") + request.file +
                                              QStringLiteral(": ") + file.errorString()));
      return;
    }
    answer.written += bytes.size();
    if (request.progress) request.progress(answer.written, answer.contentLength.value_or(-1));
  });
  connectTimer.start(timeouts.connect);
  idleTimer.start(timeouts.inactivity);

  co_await reply.get();
  cancelWatch.cancel();
  connectTimer.stop();
  idleTimer.stop();
  // Takes the tail that no readyRead handler consumed; without it the length check below would
  // count too few bytes.
  if (!failure && !stoppedAtHeaders && headersSeen && reply->bytesAvailable() > 0) {
    const QByteArray rest = reply->readAll();
    if (file.write(rest) != rest.size()) {
      failure = fault(TransferErrorKind::file, QStringLiteral("cannot write ") + request.file);
    }
    answer.written += rest.size();
  }
  // The reply outlives this scope until the event loop deletes it, and an abort may still be
  // queued. Its handlers refer to locals, so they are cut off first.
  reply->disconnect();
  file.close();
  // Both of these come before the reply's own error: an abort sets one too, which would hide the
  // probe's success or the recorded cause.
  if (stoppedAtHeaders) co_return answer;
  if (failure) co_return tl::unexpected(*failure);
  if (reply->error() != QNetworkReply::NoError) {
    co_return tl::unexpected(fault(TransferErrorKind::network, reply->errorString()));
  }
  // No header signal came before the finish, so the answer is still unfilled and unjudged.
  if (!headersSeen) {
    if (auto refused = judgeHeaders(request, answer, *reply)) co_return tl::unexpected(*refused);
  }
  // A body of 400 bytes under an announced 1000 fails here even if the reply reports no error.
  // Without a usable content-length there is nothing to compare.
  if (answer.contentLength && answer.written != *answer.contentLength) {
    co_return tl::unexpected(fault(TransferErrorKind::network,
                                   QStringLiteral("the answer ended after ") +
                                       QString::number(answer.written) + QStringLiteral(" of ") +
                                       QString::number(*answer.contentLength) +
                                       QStringLiteral(" bytes")));
  }
  co_return answer;
}

}  // namespace veyrun

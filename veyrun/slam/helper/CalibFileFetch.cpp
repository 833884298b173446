/*
 * Downloads one small file into a QSaveFile and puts it in the target's place only on commit, so
 * early returns leave the old file untouched. While the coroutine waits, signal handlers write the
 * chunks, count them and restart an idle timer. They record trouble in flags, which are examined
 * once the reply has ended.
 */
#include "slam/helper/CalibFileFetch.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include "slam/helper/CalibBase.h"

namespace veyrun {

CalibFileFetch::CalibFileFetch(std::chrono::milliseconds inactivity) : inactivity(inactivity) {}

CalibFileFetch::~CalibFileFetch() {
  // A manager with a parent is deleted by the application object; if that went first, the QPointer
  // is already null.
  if (manager && !manager->parent()) delete manager.data();
}

QCoro::Task<CalibResult<int>> CalibFileFetch::fetch(QUrl url, QString target) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    co_return failure(CalibErrorCode::badUrl, QStringLiteral("no http or https address"));
  }
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) {
    co_return failure(CalibErrorCode::folder, QStringLiteral("cannot write beside ") + target);
  }
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  // Declared before the reply, so they outlive it and its connections.
  QTimer idle;
  idle.setSingleShot(true);
  idle.setInterval(inactivity);
  bool stalled = false;
  bool writeFailed = false;
  QNetworkRequest request(url);
  std::unique_ptr<QNetworkReply> reply(manager->get(request));
  QObject::connect(&idle, &QTimer::timeout, reply.get(), [&stalled, &reply] {
    stalled = true;
    reply->abort();
  });
  qint64 received = 0;
  bool tooLarge = false;
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
    idle.start();
    // Chunks may still arrive before the queued abort runs; they are neither read nor written.
    if (tooLarge) return;
    const QByteArray chunk = reply->readAll();
    received += chunk.size();
    if (received > CalibBase::maxCalibFileBytes) {
      // Queued: aborting finishes the reply, which must not end inside its own signal.
      tooLarge = true;
      QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
      return;
    }
    if (file.write(chunk) != chunk.size()) writeFailed = true;
  });
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &idle, [&idle] { idle.start(); });
  // Started before the first byte, so a server that never answers also runs into the limit.
  idle.start();
  if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished(std::chrono::hours(24));
  idle.stop();
  // Without any HTTP answer the attribute is empty and gives 0, which the range check below
  // refuses.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Looked at before the reply's error: abort sets one too, and the general message would hide the
  // real cause.
  if (stalled) {
    file.cancelWriting();
    co_return failure(CalibErrorCode::download,
                      QStringLiteral("no byte for %1 ms").arg(inactivity.count()));
  }
  // Bytes still waiting in the reply count as well: 1048000 received and 600 waiting make 1048600,
  // over the limit of 1048576.
  if (tooLarge || reply->bytesAvailable() + received > CalibBase::maxCalibFileBytes) {
    file.cancelWriting();
    co_return failure(CalibErrorCode::download,
                      QStringLiteral("larger than %1 bytes").arg(CalibBase::maxCalibFileBytes));
  }
  if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
    file.cancelWriting();
    co_return failure(CalibErrorCode::download,
                      QStringLiteral("HTTP %1, %2").arg(status).arg(int(reply->error())));
  }
  file.write(reply->readAll());
  // A success such as 204 is reported by its status, but its body is thrown away.
  if (status != 200 || writeFailed) {
    file.cancelWriting();
    if (writeFailed) co_return failure(CalibErrorCode::folder, QStringLiteral("write failed"));
    co_return status;
  }
  if (!file.commit()) co_return failure(CalibErrorCode::folder, QStringLiteral("commit failed"));
  co_return status;
}

}  // namespace veyrun

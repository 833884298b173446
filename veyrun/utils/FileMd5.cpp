/*
 * Computes a file's MD5 digest in bounded pieces, either on the calling thread or on a pool worker
 * awaited by a coroutine. Open and read failures come back as error text in the expected value,
 * and the worker's result is passed on unchanged.
 */
#include "utils/FileMd5.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace veyrun {

namespace {
// Bounded memory whatever the package size.
constexpr qint64 md5ReadSize = 3 * 1024 * 1024;
}  // namespace

tl::expected<QString, QString> computeFileMd5(const QString& path) {
  QElapsedTimer elapsed;
  elapsed.start();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return tl::unexpected(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                          file.errorString());
  }
  QCryptographicHash hash(QCryptographicHash::Md5);
  QByteArray buffer(md5ReadSize, Qt::Uninitialized);
  for (;;) {
    // A 7 MiB file typically gives pieces of 3, 3 and 1 MiB, then 0 at the end; a negative count
    // is a read error, so a partial digest is never returned.
    const qint64 got = file.read(buffer.data(), md5ReadSize);
    if (got < 0) {
      return tl::unexpected(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                            file.errorString());
    }
    if (got == 0) break;
    // Hashes just the bytes read, as the rest of the buffer is uninitialized or left from the
    // previous piece.
    hash.addData(QByteArrayView(buffer.constData(), got));
  }
  const QString digest = QString::fromLatin1(hash.result().toHex());
  qInfo().noquote() << "md5 :path: " + path + "\nmd5 :" + digest;
  qInfo().noquote() << "md5 :耗时" + QString::number(elapsed.elapsed()) + "ms";
  return digest;
}

QCoro::Task<tl::expected<QString, QString>> getFileMd5(QString path) {
  // The worker gets its own copy of the path and gives back only the text.
  QFuture<tl::expected<QString, QString>> work =
      QtConcurrent::run([path] { return computeFileMd5(path); });
  // Suspends the coroutine instead of blocking, so result() below finds the future already
  // finished.
  co_await work;
  co_return work.result();
}

}  // namespace veyrun

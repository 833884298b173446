#include "utils/log/LogFileHelper.h"

#include <chrono>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPromise>
#include <QTemporaryDir>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include "app/AppFolders.h"
#include "kavo/common/log/OvLogWriter.h"
#include "kavo/common/log/OvLogger.h"
#include "utils/log/ZipArchive.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(lcLogArchive, "veyrun.log.archive", QtInfoMsg)

using namespace std::chrono_literals;

// Takes the first free name by creating the file, so a second archive made in
// the same second gets the next suffix instead of replacing the first.
Result<QString, LogArchiveError> reserveArchive(const QString& folder, const QString& stem) {
  if (!QDir().mkpath(folder)) return failure(LogArchiveError::CreateFailed, folder);
  constexpr int maxSuffix = 10000;
  for (int suffix = 0; suffix < maxSuffix; ++suffix) {
    const QString name = stem +
                         (suffix == 0 ? QString() : QLatin1Char('_') + QString::number(suffix)) +
                         QStringLiteral(".zip");
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file.fileName();
    if (!file.exists()) {
      return failure(LogArchiveError::CreateFailed, file.fileName() + ": " + file.errorString());
    }
  }
  return failure(LogArchiveError::CreateFailed, QDir(folder).filePath(stem) + "_*.zip all taken");
}

// Copies the log files aside: libzip reads its sources only when it closes,
// and by then the writer may have appended to or rotated the originals.
// Returns the relative paths copied.
Result<QStringList, LogArchiveError> snapshot(const QString& logDir, const QString& into) {
  QStringList copied;
  QDirIterator files(logDir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString source = files.next();
    const QString relative = QDir(logDir).relativeFilePath(source);
    const QString target = QDir(into).filePath(relative);
    if (!QDir().mkpath(QFileInfo(target).path())) {
      return failure(LogArchiveError::AddFailed, target);
    }
    if (!QFile::copy(source, target)) {
      // Rotation removed it after it was listed: it is no longer part of the log.
      if (!QFile::exists(source)) continue;
      return failure(LogArchiveError::AddFailed, source);
    }
    copied.append(relative);
  }
  return copied;
}

// The 22-byte end record of an archive without entries; libzip deletes an
// archive it closes empty.
Result<void, LogArchiveError> writeEmptyArchive(const QString& path) {
  const QByteArray endRecord = QByteArray("PK\x05\x06") + QByteArray(18, '\0');
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(endRecord) != endRecord.size() || !file.flush()) {
    return failure(LogArchiveError::WriteFailed, path + ": " + file.errorString());
  }
  return {};
}

Result<void, LogArchiveError> writeArchive(const QString& path, const QString& stagedDir,
                                           const QStringList& entries) {
  if (entries.isEmpty()) return writeEmptyArchive(path);
  int openError = 0;
  zipfile::ZipHandle archive(
      zip_open(QFile::encodeName(path).constData(), ZIP_TRUNCATE, &openError));
  if (!archive) {
    return failure(LogArchiveError::CreateFailed, path + ": " + zipfile::errorText(openError));
  }
  for (const QString& entry : entries) {
    const QByteArray staged = QFile::encodeName(QDir(stagedDir).filePath(entry));
    zip_source_t* source = zip_source_file(archive.get(), staged.constData(), 0, 0);
    if (!source) {
      return failure(LogArchiveError::AddFailed, entry + ": " + zipfile::errorText(archive.get()));
    }
    if (zip_file_add(archive.get(), entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      return failure(LogArchiveError::AddFailed, entry + ": " + zipfile::errorText(archive.get()));
    }
  }
  if (zip_close(archive.get()) != 0) {
    return failure(LogArchiveError::WriteFailed, path + ": " + zipfile::errorText(archive.get()));
  }
  static_cast<void>(archive.release());  // closed, nothing left to discard
  return {};
}

Result<void, LogArchiveError> packLogFolder(const QString& path, const QString& temporary) {
  const auto logDir = kavo::OvLogger::getLogDir();
  if (!logDir) return failure(LogArchiveError::LogFolderUnavailable, logDir.error().detail);
  const QTemporaryDir staged(QDir(temporary).filePath(QStringLiteral("log-archive-XXXXXX")));
  if (!staged.isValid()) return failure(LogArchiveError::CreateFailed, staged.errorString());
  const auto entries = snapshot(*logDir, staged.path());
  if (!entries) return tl::unexpected(entries.error());
  return writeArchive(path, staged.path(), *entries);
}

// Copying and zipping the folder (up to 75 MiB) takes seconds; the caller is
// the UI thread, so a pool thread does it and the caller awaits the result.
QFuture<Result<void, LogArchiveError>> packInBackground(QString path, QString temporary) {
  auto promise = std::make_shared<QPromise<Result<void, LogArchiveError>>>();
  QFuture<Result<void, LogArchiveError>> packed = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start(
      [promise, path = std::move(path), temporary = std::move(temporary)] {
        // Lines queued before the archive was asked for are in the files it copies.
        kavo::OvLogWriter::flushAll();
        promise->addResult(packLogFolder(path, temporary));
        promise->finish();
      });
  return packed;
}
}  // namespace

QCoro::Task<Result<QString, LogArchiveError>> LogFileHelper::zipLog() {
  const QString temporary = AppFolders::current().temporary;
  const auto path = reserveArchive(
      temporary, QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd_HH-mm-ss")));
  if (!path) {
    qCWarning(lcLogArchive).noquote() << "cannot create the log archive:" << path.error().detail;
    co_return path;
  }
  co_await QCoro::sleepFor(1s);
  const auto packed = co_await packInBackground(*path, temporary);
  if (!packed) {
    qCWarning(lcLogArchive).noquote() << "cannot pack the log folder:" << packed.error().detail;
    QFile::remove(*path);
    co_return tl::unexpected(packed.error());
  }
  co_return path;
}

}  // namespace veyrun

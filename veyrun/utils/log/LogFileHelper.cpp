#include "utils/log/LogFileHelper.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPromise>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include "app/AppFolders.h"
#include "kavo/common/log/OvLogWriter.h"
#include "kavo/common/log/OvLogger.h"
#include "utils/DurableRename.h"
#include "utils/log/ZipArchive.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(lcLogArchive, "veyrun.log.archive", QtInfoMsg)

using namespace std::chrono_literals;

// Where an archive is written until it is whole: a name nothing takes for an archive.
QString partOf(const QString& archive) {
  return archive + QStringLiteral(".part");
}

// Takes the first free name by creating its part file, so a second archive made in the same
// second gets the next suffix instead of replacing the first. The archive's own name appears
// only when it is whole (publish below).
Result<QString, LogArchiveError> reserveArchive(const QString& folder, const QString& stem) {
  if (!QDir().mkpath(folder)) return failure(LogArchiveError::CreateFailed, folder);
  constexpr int maxSuffix = 10000;
  for (int suffix = 0; suffix < maxSuffix; ++suffix) {
    const QString name = stem +
                         (suffix == 0 ? QString() : QLatin1Char('_') + QString::number(suffix)) +
                         QStringLiteral(".zip");
    const QString archive = QDir(folder).filePath(name);
    if (QFileInfo::exists(archive)) continue;
    QFile file(partOf(archive));
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return archive;
    if (!file.exists()) {
      return failure(LogArchiveError::CreateFailed, file.fileName() + ": " + file.errorString());
    }
  }
  return failure(LogArchiveError::CreateFailed, QDir(folder).filePath(stem) + "_*.zip all taken");
}

// Gives the whole archive its name, never over another file, durably.
Result<void, LogArchiveError> publish(const QString& archive) {
  const QString part = partOf(archive);
  if (!syncPath(part)) return failure(LogArchiveError::WriteFailed, part);
  if (::renameat2(AT_FDCWD, QFile::encodeName(part).constData(), AT_FDCWD,
                  QFile::encodeName(archive).constData(), RENAME_NOREPLACE) != 0) {
    return failure(LogArchiveError::WriteFailed, archive + ": " + qt_error_string(errno));
  }
  (void)syncPath(QFileInfo(archive).absolutePath());
  return {};
}

// One archive entry: a file's relative path with the stamp of its original,
// or a folder's relative path ending in "/".
struct LogEntry {
  QString name;
  zipfile::FileStamp stamp;
  [[nodiscard]] bool isFolder() const { return name.endsWith(QLatin1Char('/')); }
};

// Copies the log files aside: libzip reads its sources only when it closes,
// and by then the writer may have appended to or rotated the originals.
// Symbolic links are skipped (and not descended into): the archive leaves the
// machine, and a link could pull in anything.
Result<QList<LogEntry>, LogArchiveError> snapshot(const QString& logDir, const QString& into,
                                                  FolderEntries folderEntries) {
  QList<LogEntry> entries;
  QDirIterator found(
      logDir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
      QDirIterator::Subdirectories);
  while (found.hasNext()) {
    const QString source = found.next();
    const QFileInfo info = found.fileInfo();
    const QString relative = QDir(logDir).relativeFilePath(source);
    if (info.isSymLink()) continue;
    if (info.isDir()) {
      if (folderEntries == FolderEntries::include) {
        entries.append(LogEntry{.name = relative + QLatin1Char('/'), .stamp = {}});
      }
      continue;
    }
    if (!info.isFile()) continue;  // sockets, pipes: not log content
    const QString target = QDir(into).filePath(relative);
    if (!QDir().mkpath(QFileInfo(target).path())) {
      return failure(LogArchiveError::AddFailed, target);
    }
    const auto stamp = zipfile::stampOf(source);
    if (!stamp || !QFile::copy(source, target)) {
      // Rotation removed it after it was listed: it is no longer part of the log.
      if (!QFile::exists(source)) continue;
      return failure(LogArchiveError::AddFailed, source);
    }
    entries.append(LogEntry{.name = relative, .stamp = *stamp});
  }
  std::sort(entries.begin(), entries.end(),
            [](const LogEntry& a, const LogEntry& b) { return a.name < b.name; });
  return entries;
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

// libzip's default Deflate level.
constexpr int deflateLevel = 6;

Result<void, LogArchiveError> writeArchive(const QString& path, const QString& stagedDir,
                                           const QList<LogEntry>& entries) {
  if (entries.isEmpty()) return writeEmptyArchive(path);
  int openError = 0;
  zipfile::ZipHandle archive(
      zip_open(QFile::encodeName(path).constData(), ZIP_TRUNCATE, &openError));
  if (!archive) {
    return failure(LogArchiveError::CreateFailed, path + ": " + zipfile::errorText(openError));
  }
  for (const LogEntry& entry : entries) {
    if (entry.isFolder()) {
      if (zip_dir_add(archive.get(), entry.name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0) {
        return failure(LogArchiveError::AddFailed,
                       entry.name + ": " + zipfile::errorText(archive.get()));
      }
      continue;
    }
    const auto added = zipfile::addFile(
        archive.get(), entry.name, QDir(stagedDir).filePath(entry.name), entry.stamp, deflateLevel);
    if (!added) return failure(LogArchiveError::AddFailed, added.error());
  }
  // libzip writes to a temporary file beside `path` and renames it over the
  // reserved name only when everything is written.
  if (zip_close(archive.get()) != 0) {
    return failure(LogArchiveError::WriteFailed, path + ": " + zipfile::errorText(archive.get()));
  }
  static_cast<void>(archive.release());  // closed, nothing left to discard
  return {};
}

Result<void, LogArchiveError> packLogFolder(const QString& path, const QString& temporary,
                                            FolderEntries folderEntries) {
  const auto logDir = kavo::OvLogger::getLogDir();
  if (!logDir) return failure(LogArchiveError::LogFolderUnavailable, logDir.error().detail);
  const QTemporaryDir staged(QDir(temporary).filePath(QStringLiteral("log-archive-XXXXXX")));
  if (!staged.isValid()) return failure(LogArchiveError::CreateFailed, staged.errorString());
  const auto entries = snapshot(*logDir, staged.path(), folderEntries);
  if (!entries) return tl::unexpected(entries.error());
  return writeArchive(path, staged.path(), *entries);
}

// Copying and zipping the folder (up to 75 MiB) takes seconds; the caller is
// the UI thread, so a pool thread does it and the caller awaits the result.
QFuture<Result<void, LogArchiveError>> packInBackground(QString path, QString temporary,
                                                        FolderEntries folderEntries) {
  auto promise = std::make_shared<QPromise<Result<void, LogArchiveError>>>();
  QFuture<Result<void, LogArchiveError>> packed = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start(
      [promise, path = std::move(path), temporary = std::move(temporary), folderEntries] {
        // Lines queued before the archive was asked for are in the files it copies.
        kavo::OvLogWriter::flushAll();
        promise->addResult(packLogFolder(path, temporary, folderEntries));
        promise->finish();
      });
  return packed;
}
}  // namespace

int LogFileHelper::removeLeftovers(const QString& folder) {
  static const QRegularExpression archiveName(
      QStringLiteral(R"(^\d{2}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}(_\d+)?\.zip)"));
  static const QRegularExpression stagedName(QStringLiteral("^log-archive-[A-Za-z0-9]{6}$"));
  int removed = 0;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink()) continue;
    const QString name = entry.fileName();
    if (entry.isDir()) {
      if (stagedName.match(name).hasMatch() && QDir(entry.filePath()).removeRecursively()) {
        ++removed;
      }
      continue;
    }
    const QRegularExpressionMatch stamped = archiveName.match(name);
    if (!stamped.hasMatch()) continue;
    const QString rest = name.mid(stamped.capturedLength());
    // "<name>.zip.part", libzip's "<name>.zip.part.XXXXXX", or an archive never written.
    const bool leftover =
        rest.startsWith(QStringLiteral(".part")) || (rest.isEmpty() && entry.size() == 0);
    if (leftover && QFile::remove(entry.filePath())) ++removed;
  }
  return removed;
}

QCoro::Task<Result<QString, LogArchiveError>> LogFileHelper::zipLog() {
  return zipLogTo(AppFolders::current().temporary, FolderEntries::omit);
}

QCoro::Task<Result<QString, LogArchiveError>> LogFileHelper::zipLogTo(QString folder,
                                                                      FolderEntries folderEntries) {
  const QString temporary = AppFolders::current().temporary;
  const auto path = reserveArchive(
      folder, QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd_HH-mm-ss")));
  if (!path) {
    qCWarning(lcLogArchive).noquote() << "cannot create the log archive:" << path.error().detail;
    co_return path;
  }
  co_await QCoro::sleepFor(1s);
  auto packed = co_await packInBackground(partOf(*path), temporary, folderEntries);
  if (packed) packed = publish(*path);
  if (!packed) {
    qCWarning(lcLogArchive).noquote() << "cannot pack the log folder:" << packed.error().detail;
    QFile::remove(partOf(*path));
    co_return tl::unexpected(packed.error());
  }
  co_return path;
}

}  // namespace veyrun

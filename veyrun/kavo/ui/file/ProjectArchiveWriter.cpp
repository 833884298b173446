/*
 * Writes a project's export archive under a temporary name and renames it to the final one once it
 * is complete. writeProjectArchive makes a working folder, opens an ArchiveSession on it, lets
 * fillArchive add the entries, then closes the session and renames the file. Each step runs only
 * if the one before succeeded, and the first error text is what the caller gets. The working
 * folder must last until the close, because the staged files are read then.
 */
#include "kavo/ui/file/ProjectArchiveWriter.h"

#include <unistd.h>

#include <cstdio>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>

#include "utils/DurableRename.h"

#include "utils/log/ZipArchive.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(archiveLog, "veyrun.kavo.export")

using Outcome = tl::expected<void, QString>;
using veyrun::zipfile::FileStamp;

// QSaveFile writes to a temporary file and puts it at `path` only on commit, so a failed write
// leaves no half-written file there. The tests run in order and stop at the first failure, whose
// text errorString then gives.
Outcome writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return tl::unexpected(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  }
  return {};
}

// libzip calls this while zip_close runs; a result other than 0 makes the close stop and fail. The
// flag is set on another thread, hence the atomic.
int cancelWhenAsked(zip_t*, void* flag) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// One archive being written: entries are staged files, so what libzip reads at close is what
// was there when the entry was added.
class ArchiveSession {
 public:
  ArchiveSession(const ProjectArchiveJob& job, const QString& stagingDir)
      : job(job), staging(stagingDir) {}

  Outcome open() {
    int code = 0;
    // ZIP_TRUNCATE drops the entries of an archive already at this path, so leftovers do not mix
    // with the new ones.
    archive.reset(zip_open(QFile::encodeName(job.partPath).constData(), ZIP_TRUNCATE, &code));
    if (!archive) {
      return tl::unexpected(QStringLiteral("Cannot create %1: %2")
                                .arg(job.partPath, veyrun::zipfile::errorText(code)));
    }
    // fillArchive checks the flag only between photos; this callback covers the close as well.
    // libzip keeps the bare pointer, which stays valid because the job holds the flag and outlives
    // the session.
    if (job.cancelled) {
      zip_register_cancel_callback_with_state(
          archive.get(), cancelWhenAsked, nullptr,
          const_cast<void*>(static_cast<const void*>(job.cancelled.get())));
    }
    return {};
  }

  // Adds a file of the working folder (already private, never changed afterwards).
  Outcome addOwn(const QString& entry, const QString& path) {
    const auto stamp = veyrun::zipfile::stampOf(path);
    if (!stamp) return tl::unexpected(QStringLiteral("Cannot read %1").arg(path));
    return add(entry, path, *stamp);
  }

  // Adds another's file: linked (or copied) into the working folder first, so a file removed
  // or replaced before the close does not change the archive; the entry keeps the original's
  // time and mode.
  Outcome addForeign(const QString& entry, const QString& path) {
    // Taken from the original before staging, since a copy would carry its own time.
    const auto stamp = veyrun::zipfile::stampOf(path);
    if (!stamp) return tl::unexpected(QStringLiteral("Cannot read %1").arg(path));
    const QString staged = staging.filePath(QStringLiteral("staged-%1").arg(nextStaged++));
    // A hard link costs no copying and keeps the data when the original name is removed. It cannot
    // cross file systems, so the copy below takes over when linking fails.
    const bool linked =
        ::link(QFile::encodeName(path).constData(), QFile::encodeName(staged).constData()) == 0;
    if (!linked) {
      QFile source(path);
      if (!source.copy(staged)) {
        return tl::unexpected(QStringLiteral("Cannot read %1: %2").arg(path, source.errorString()));
      }
    }
    return add(entry, staged, *stamp);
  }

  // After a failed zip_close the archive still exists, so its error text can be read and the
  // handle still owns it. After a successful one libzip has freed it, and the handle must let go
  // without discarding it again.
  Outcome close() {
    if (zip_close(archive.get()) != 0) {
      return tl::unexpected(QStringLiteral("Cannot write %1: %2")
                                .arg(job.partPath, veyrun::zipfile::errorText(archive.get())));
    }
    static_cast<void>(archive.release());  // closed: nothing left to discard
    return {};
  }

 private:
  Outcome add(QString entry, const QString& path, const FileStamp& stamp) {
    // Two names made safe the same way must not collide.
    const QString wanted = entry;
    // A second "a/b.jpg" becomes "a/2_b.jpg" and a third "a/3_b.jpg". The number goes before the
    // file name, so folder and extension stay. Without a slash the index is -1 and the whole name
    // is prefixed, as in "2_config".
    for (int n = 2; used.contains(entry); ++n) {
      const qsizetype slash = wanted.lastIndexOf(QLatin1Char('/'));
      entry =
          wanted.left(slash + 1) + QString::number(n) + QLatin1Char('_') + wanted.mid(slash + 1);
    }
    used.insert(entry);
    return veyrun::zipfile::addFile(archive.get(), entry, path, stamp, job.compressionLevel);
  }

  // Held by reference: the job must outlive the session.
  const ProjectArchiveJob& job;
  QDir staging;
  veyrun::zipfile::ZipHandle archive;
  std::set<QString> used;
  int nextStaged = 0;
};

// Compares the live count with the points in the job's copy. Without a live count the check is
// off.
bool pointsChanged(const ProjectArchiveJob& job) {
  return job.livePointCount &&
         job.livePointCount->load() != static_cast<qsizetype>(job.project.points.size());
}

Outcome fillArchive(const ProjectArchiveJob& job, ArchiveSession& archive, const QDir& work,
                    const std::function<void(const ExportInfo&)>& report) {
  const auto exporting = [&](const QString& item) { report({ExportState::exporting, item}); };

  const QString infoPath = work.filePath(QStringLiteral("project_info.json"));
  if (auto written = writeFile(infoPath, ProjectInfo::from(job.project).toJson().text()); !written)
    return written;
  exporting(QStringLiteral("project_info.json"));
  if (auto added = archive.addOwn(QStringLiteral("project_info.json"), infoPath); !added)
    return added;

  // The coordinate system's file is optional: with no system, an empty path or no such file, the
  // archive goes on without "config".
  if (const auto& system = job.project.coordinateSystem;
      system && !system->path.isEmpty() && QFileInfo(system->path).isFile()) {
    if (auto added = archive.addForeign(QStringLiteral("config"), system->path); !added)
      return added;
    exporting(QStringLiteral("config"));
  }

  // The table is written in one piece, so the points are all reported before it.
  for (const CoordPoint& point : job.project.points) exporting(point.name);
  const QString tablePath = work.filePath(QStringLiteral("coordinate.csv"));
  if (auto written = writeFile(tablePath, coordinateTable(job.project.points, job.format));
      !written)
    return written;
  if (auto added = archive.addOwn(QStringLiteral("coordinate.csv"), tablePath); !added)
    return added;
  exporting(QStringLiteral("images"));

  for (const CoordPoint& point : job.project.points) {
    for (const QString& photo : point.imagePaths) {
      // Checked before every photo, so a long photo pass ends soon after a change or a cancel.
      if (pointsChanged(job)) {
        return tl::unexpected(QStringLiteral("The point list changed during the export"));
      }
      if (job.cancelled && job.cancelled->load())
        return tl::unexpected(QStringLiteral("Cancelled"));
      // A photo that no longer exists is skipped without a report and does not fail the export.
      if (!QFileInfo(photo).isFile()) continue;
      exporting(QFileInfo(photo).fileName());
      if (auto added = archive.addForeign(photoEntry(point.id, photo), photo); !added) return added;
    }
  }
  // Covers a change during the last photo, and projects without photos, where the check in the
  // loop is not reached.
  if (pointsChanged(job)) {
    return tl::unexpected(QStringLiteral("The point list changed during the export"));
  }
  return {};
}

}  // namespace

tl::expected<void, QString> writeProjectArchive(
    const ProjectArchiveJob& job, const std::function<void(const ExportInfo&)>& report) {
  // A private, uniquely named folder: nothing made there in advance is written into or removed.
  const QTemporaryDir work(QDir(job.temporary).filePath(job.stamp + QStringLiteral("-XXXXXX")));
  if (!work.isValid()) {
    QFile::remove(job.partPath);
    return tl::unexpected(QStringLiteral("Cannot create a working folder in %1: %2")
                              .arg(job.temporary, work.errorString()));
  }
  qCDebug(archiveLog).noquote() << "exportTempDir:" + work.path();
  const QDir workDir(work.path());
  const QString stagingPath = workDir.filePath(QStringLiteral("staged"));
  QDir().mkpath(stagingPath);

  ArchiveSession archive(job, stagingPath);
  Outcome outcome = archive.open();
  if (outcome) outcome = fillArchive(job, archive, workDir, report);
  // The rename must wait for the close, which completes the part file.
  if (outcome) outcome = archive.close();
  if (outcome && !veyrun::replaceDurably(job.partPath, job.archivePath)) {
    outcome = tl::unexpected(QStringLiteral("Cannot name the archive %1").arg(job.archivePath));
  }
  // A discarded or failed archive leaves nothing under either name.
  if (!outcome) QFile::remove(job.partPath);
  return outcome;
}

}  // namespace kavo

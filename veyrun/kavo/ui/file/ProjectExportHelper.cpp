/*
 * Carries one project export from the button press to its last report. The coroutine start creates
 * an empty part file, hands a job to a worker thread that runs writeProjectArchive, and turns the
 * outcome into `end` or, through fail, `error`. Each report passes through setInfo, which keeps
 * the state and emits it. The exporter and the job share two atomics, the cancel flag and the live
 * point count, so both can change while the worker runs. The leftover sweep stands apart and must
 * not overlap an export.
 */
#include "kavo/ui/file/ProjectExportHelper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include "app/AppFolders.h"
#include "kavo/ui/file/ProjectArchiveWriter.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(exportLog, "veyrun.kavo.export")

// A precise timer: a coarse one may fire 5 % early, and the pause after creating the archive
// is what keeps the second-resolution names of two exports in a row apart.
QCoro::Task<> pauseFor(std::chrono::microseconds pause) {
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(true);
  // The timer takes whole milliseconds, so the pause is rounded up: the 500 µs of afterStart
  // become 1 ms, where a truncating cast would give 0.
  timer.start(std::chrono::ceil<std::chrono::milliseconds>(pause));
  co_await qCoro(timer).waitForTimeout();
}

}  // namespace

ProjectExportSettings ProjectExportSettings::fromAppFolders() {
  const auto folders = veyrun::AppFolders::current();
  return ProjectExportSettings{.documents = folders.documents, .temporary = folders.temporary};
}

// An empty folder setting skips its half of the sweep, and only entries really removed are
// counted. The part file of a running export matches the pattern too, hence the need to run before
// any export.
int ProjectExportHelper::removeLeftovers(const ProjectExportSettings& settings) {
  int removed = 0;
  if (!settings.documents.isEmpty()) {
    const QDir folder(QDir(settings.documents).filePath(QStringLiteral("Export/Project")));
    // "KAVO_<stamp>.zip.part", and libzip's own temporary file beside it.
    for (const QFileInfo& entry :
         folder.entryInfoList({QStringLiteral("KAVO_*.zip.part*")}, QDir::Files | QDir::Hidden)) {
      if (!entry.isSymLink() && QFile::remove(entry.filePath())) ++removed;
    }
  }
  if (!settings.temporary.isEmpty()) {
    // The export's stamp, a dash and six letters or digits, as in "25-01-31_09-05-07-aB3xY9". The
    // temporary folder holds other programs' folders as well, so both this name and a "staged"
    // folder inside are required before anything is deleted.
    static const QRegularExpression workName(
        QStringLiteral(R"(^\d{2}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}-[A-Za-z0-9]{6}$)"));
    for (const QFileInfo& entry :
         QDir(settings.temporary).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      // Only a working folder of an export: it always holds its "staged" folder.
      if (entry.isSymLink() || !workName.match(entry.fileName()).hasMatch() ||
          !QFileInfo(QDir(entry.filePath()).filePath(QStringLiteral("staged"))).isDir()) {
        continue;
      }
      if (QDir(entry.filePath()).removeRecursively()) ++removed;
    }
  }
  return removed;
}

// The live count starts at the project's own, so the two agree until notePointCount brings
// another. It is read from the member because the parameter of the same name has already been
// moved from.
ProjectExportHelper::ProjectExportHelper(RtkProject project, ProjectExportSettings settings,
                                         QObject* parent)
    : QObject(parent),
      project(std::move(project)),
      settings(std::move(settings)),
      livePointCount(std::make_shared<std::atomic<qsizetype>>(
          static_cast<qsizetype>(this->project.points.size()))) {
  qRegisterMetaType<ExportInfo>();
}

ProjectExportHelper::~ProjectExportHelper() {
  if (worker) {
    *cancelled = true;
    // The worker's function captures `this`, and a QThread must not be destroyed while running.
    // The flag is set first so that the wait can be short.
    worker->wait();
  }
}

void ProjectExportHelper::setInfo(const ExportInfo& report) {
  current = report.state;
  emit info(report);
}

void ProjectExportHelper::notePointCount(qsizetype count) {
  livePointCount->store(count);
}

veyrun::OwnedTask<> ProjectExportHelper::fail(QString text) {
  qCDebug(exportLog).noquote() << "export failed:" << text;
  co_await pauseFor(settings.timings.beforeError);
  setInfo({ExportState::error, text});
}

veyrun::OwnedTask<> ProjectExportHelper::start(ExportFormat format) {
  setInfo({ExportState::start});
  co_await pauseFor(settings.timings.afterStart);
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd_HH-mm-ss"));
  if (settings.documents.isEmpty()) co_return co_await fail(QStringLiteral("No documents folder"));
  const QString folder = QDir(settings.documents).filePath(QStringLiteral("Export/Project"));
  if (!QDir().mkpath(folder)) {
    co_return co_await fail(QStringLiteral("Cannot create the folder %1").arg(folder));
  }
  ProjectArchiveJob job{.project = project,
                        .format = format,
                        .archivePath = QDir(folder).filePath("KAVO_" + stamp + ".zip"),
                        .partPath = {},
                        .temporary = settings.temporary,
                        .stamp = stamp,
                        .compressionLevel = settings.compressionLevel,
                        .livePointCount = livePointCount,
                        .cancelled = cancelled};
  job.partPath = job.archivePath + QStringLiteral(".part");
  {
    QFile part(job.partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      co_return co_await fail(
          QStringLiteral("Cannot create %1: %2").arg(job.partPath, part.errorString()));
    }
  }
  co_await pauseFor(settings.timings.afterCreate);
  if (settings.temporary.isEmpty()) {
    // The part file already exists at this point, so this exit has to remove it.
    QFile::remove(job.partPath);
    co_return co_await fail(QStringLiteral("No temporary folder"));
  }

  // Copied before the job is moved into the worker's function, as the final report needs the path.
  const QString archivePath = job.archivePath;
  auto promise = std::make_shared<QPromise<tl::expected<void, QString>>>();
  QFuture<tl::expected<void, QString>> written = promise->future();
  promise->start();
  worker.reset(QThread::create([this, promise, job = std::move(job)] {
    // Queued to this object's thread, so the reports keep their order and a destroyed
    // exporter receives none.
    const auto report = [this](const ExportInfo& item) {
      QMetaObject::invokeMethod(
          this, [this, item] { setInfo(item); }, Qt::QueuedConnection);
    };
    promise->addResult(writeProjectArchive(job, report));
    promise->finish();
  }));
  worker->start();
  const auto outcome = co_await written;
  if (!outcome) co_return co_await fail(outcome.error());
  setInfo({ExportState::end, archivePath});
}

}  // namespace kavo

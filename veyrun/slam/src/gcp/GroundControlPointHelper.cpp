/*
 * Keeps one project's control points in memory and moves them to and from the scanner's file. A
 * load replaces `current` and sets `state`, and blocks the project when its file could not be
 * read. updateData changes `current` and hands over to saveGcpData, which serializes it whole and
 * uploads it. A co_await lets other calls run in between, so members may have changed when a
 * coroutine resumes. The searches use none of this state but one database shared by the whole
 * process.
 */
#include "slam/src/gcp/GroundControlPointHelper.h"

#include <cmath>

#include "slam/src/gcp/GcpFile.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString gcpTag = QStringLiteral("GroundControlPointHelper");

// The database of the whole run, as start-up opened it.
std::unique_ptr<CrsDatabase>& openDatabase() {
  static std::unique_ptr<CrsDatabase> database;
  return database;
}

// Checked before a point enters `current`, because GcpFile::parse refuses non-finite coordinates
// and one such point would make the whole saved file unreadable.
bool isFinitePoint(const GcpPoint& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

QString davFailureText(const Error<DavError>& error) {
  const QString status = error.code.kind == DavErrorKind::response
                             ? QStringLiteral("HTTP %1").arg(error.code.status)
                             : QStringLiteral("no answer");
  return error.detail.isEmpty() ? status : status + QStringLiteral(", ") + error.detail;
}

}  // namespace

GroundControlPointHelper::GroundControlPointHelper(const QString& ip, WebDavSettings settings)
    : client(WebDavHelper::sdcard(ip, settings)) {}

QString GroundControlPointHelper::filePathIn(const QString& projectPath) {
  QString path = projectPath;
  if (!path.endsWith(u'/')) path += u'/';
  return path + QString::fromLatin1(GcpFile::fileName);
}

QCoro::Task<GcpData> GroundControlPointHelper::loadGcpData(QString projectPath) {
  // Set before the download starts, so an update made meanwhile already knows its project, and
  // kept even when the load fails.
  project = projectPath;
  const QString path = filePathIn(projectPath);
  const DavResult<QString> text = co_await client->downloadToBinaryString(path);
  GcpData loaded;
  if (text) {
    const GcpFileResult<GcpData> parsed = GcpFile::parse(text->toUtf8());
    if (parsed) {
      loaded = *parsed;
      state = GcpLoadState::loaded;
    } else {
      state = GcpLoadState::unreadable;
      LogUtils::e(gcpTag, QStringLiteral("loadGcpData"),
                  path + QStringLiteral(" unreadable: ") + parsed.error().detail);
    }
  } else if (text.error().code.kind == DavErrorKind::response && text.error().code.status == 404) {
    state = GcpLoadState::missing;
  } else {
    state = GcpLoadState::unreadable;
    LogUtils::e(gcpTag, QStringLiteral("loadGcpData"),
                path + QStringLiteral(" not read: ") + davFailureText(text.error()));
  }
  // A missing file has nothing to lose, so a 404 lifts this project's block just as a good load
  // does; a block on a different project stays when either happens.
  if (state == GcpLoadState::unreadable) {
    blockedProject = projectPath;
  } else if (blockedProject == projectPath) {
    blockedProject.reset();
  }
  current = loaded;
  co_return loaded;
}

QCoro::Task<GcpResult<void>> GroundControlPointHelper::saveGcpData(QString projectPath) {
  // The guard is held until the coroutine ends, upload included. The block is checked after the
  // wait, since a load may have set or lifted it meanwhile.
  AsyncMutex::Guard turn = co_await writing.lock();
  if (blockedProject == projectPath) {
    const QString detail =
        filePathIn(projectPath) + QStringLiteral(" was not read, so it is not overwritten");
    LogUtils::e(gcpTag, QStringLiteral("saveGcpData"), detail);
    co_return failure(GcpErrorCode::unreadable, detail);
  }
  // The data as it stands now: a write that waited for an earlier one writes the newest.
  const QByteArray bytes = GcpFile::serialize(current);
  const QString path = filePathIn(projectPath);
  const DavResult<void> written = co_await client->upload(bytes, path);
  if (!written) {
    const QString detail =
        path + QStringLiteral(" not written: ") + davFailureText(written.error());
    LogUtils::e(gcpTag, QStringLiteral("saveGcpData"), detail);
    co_return failure(GcpErrorCode::writeFailed, detail);
  }
  co_return GcpResult<void>{};
}

QCoro::Task<GcpResult<void>> GroundControlPointHelper::updateData(GcpUpdate update) {
  if (update.point && !isFinitePoint(*update.point)) {
    const QString detail = QStringLiteral("point %1 has a coordinate that is no finite number")
                               .arg(update.point->index);
    LogUtils::e(gcpTag, QStringLiteral("updateData"), detail);
    co_return failure(GcpErrorCode::invalidPoint, detail);
  }
  // The new load comes before the changes are applied: it replaces `current`, so changes made
  // earlier would be lost.
  if (project && blockedProject == project) {
    // A copy, because `project` may name another project by the time the load returns.
    const QString again = *project;
    co_await loadGcpData(again);
    if (blockedProject == again) {
      co_return failure(GcpErrorCode::unreadable,
                        filePathIn(again) + QStringLiteral(" still cannot be read"));
    }
  }
  const bool given = update.coordinateType || update.point || update.projection;
  if (update.projection) {
    current.projection = update.projection->text;
    current.projectionName = update.projection->name;
  }
  if (update.coordinateType) current.coordinateType = *update.coordinateType;
  if (update.point) current.put(*update.point);
  // Without a project the changes stay in memory and the call still succeeds. When the save below
  // fails they stay in `current` too, and go out with the next successful save.
  if (!project || !given) co_return GcpResult<void>{};
  co_return co_await saveGcpData(*project);
}

GcpResult<std::vector<GcpParameter>> GroundControlPointHelper::toGcpParameters(
    const std::vector<SlamRecordPoint>& recordPoints) const {
  // Only a helper that never finished a load fails here. After a missing or unreadable file the
  // call succeeds, with coordinates only for points entered since.
  if (state == GcpLoadState::none) {
    return failure(GcpErrorCode::notLoaded,
                   QStringLiteral("control points asked for before any project was loaded"));
  }
  std::vector<GcpParameter> parameters;
  parameters.reserve(recordPoints.size());
  for (const SlamRecordPoint& recordPoint : recordPoints) {
    GcpParameter parameter{.recordPoint = recordPoint};
    if (const GcpPoint* point = current.find(recordPoint.index)) {
      parameter.x = point->x;
      parameter.y = point->y;
      parameter.z = point->z;
    }
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}

QCoro::Task<> GroundControlPointHelper::initGcpDb(QString path) {
  auto opened = CrsDatabase::open(path);
  if (!opened) {
    // Also drops a database opened by an earlier call, so searches do not go on with the old one.
    openDatabase().reset();
    LogUtils::e(gcpTag, QStringLiteral("initGcpDb"), opened.error().detail);
    co_return;
  }
  openDatabase() = std::move(*opened);
}

CrsResult<std::vector<ProjText>> GroundControlPointHelper::searchOf(const char* crsType,
                                                                    const QString& search) {
  const std::unique_ptr<CrsDatabase>& database = openDatabase();
  if (!database) return std::vector<ProjText>{};
  return database->search(QString::fromLatin1(crsType), search);
}

QCoro::Task<CrsResult<std::vector<ProjText>>> GroundControlPointHelper::getProjCRS(QString search) {
  co_return searchOf(CrsDatabase::projectedType, search);
}

QCoro::Task<CrsResult<std::vector<ProjText>>> GroundControlPointHelper::getGeoCRS(QString search) {
  co_return searchOf(CrsDatabase::geographicType, search);
}

}  // namespace veyrun

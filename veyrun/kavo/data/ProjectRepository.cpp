/*
 * Stores projects with their points, workers and coordinate systems, and holds one project as the
 * current one, both in memory and in a record with key 0. ProjectBuilder collects a new project;
 * its create writes the configuration file first and the records after it. A new point passes
 * through addOtherCoord, which asks the transformation service for the two forms other than its
 * original one, before addPoint stores and announces it. The in-memory project and the signals
 * follow a successful write, so a failed one changes neither. Ids that become folder names are
 * tested with isPlainSegment first.
 */
#include "kavo/data/ProjectRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUuid>

#include "app/KeychainSecureStore.h"
#include "app/Preferences.h"
#include "kavo/common/environment/Environment.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(projectLog, "kavo.data.project")

using veyrun::failure;
using veyrun::ObjectStore;
using veyrun::StoreWriter;

// Carries the detail text of another layer's error over to a repository error; the original code
// is dropped.
template <class E>
tl::unexpected<veyrun::Error<RepositoryCode>> as(RepositoryCode code, const veyrun::Error<E>& e) {
  return failure(code, e.detail);
}

tl::unexpected<veyrun::Error<RepositoryCode>> badId(const QString& id) {
  return failure(RepositoryCode::invalidId, QStringLiteral("not a plain name: \"%1\"").arg(id));
}

QString newUuid() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// True when `path` resolves to a strict child of `root`; links are resolved first, so one
// pointing out of the root is not a child.
bool isStrictChild(const QString& root, const QString& path) {
  const QString base = QFileInfo(root).canonicalFilePath();
  const QString resolved = QFileInfo(path).canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist, so such a path is no child. The
  // added "/" keeps out the root itself and siblings that share its beginning: "/d/project2" is
  // not inside "/d/project".
  return !base.isEmpty() && !resolved.isEmpty() && resolved.startsWith(base + '/');
}

// Removes a folder's contents without following a link out of it.
bool removeTree(const QString& path) {
  const QFileInfo info(path);
  // A link is removed as a link, whatever it points to; descending into it would delete files
  // elsewhere.
  if (info.isSymLink() || !info.isDir()) return QFile::remove(path);
  bool ok = true;
  // Hidden and system entries, broken links among them, have to be listed too, or rmdir would fail
  // on a folder that still holds them.
  const auto entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                QDir::Hidden | QDir::System);
  // The recursive call stands before "&& ok" so that it still runs after a failure: one entry that
  // cannot be removed does not keep its siblings.
  for (const QFileInfo& entry : entries) ok = removeTree(entry.filePath()) && ok;
  return QDir().rmdir(path) && ok;
}

// Reads the form that a point's record refers to by row. The row number is put back on the result,
// because putForm needs it to write the same row again. No row, or a row that is gone, gives no
// form.
template <class T>
veyrun::StoreResult<std::optional<T>> resolve(const ObjectStore& store, std::optional<T> form) {
  if (!form || !form->row) return std::optional<T>();
  auto found = store.findAt<T>(*form->row);
  if (!found) return tl::unexpected(found.error());
  if (*found) (*found)->row = form->row;
  return *found;
}

// Writes a form of a point: its own row again, or a new one.
template <class T>
veyrun::StoreResult<void> putForm(StoreWriter& writer, std::optional<T>& form) {
  if (!form) return {};
  if (form->row) {
    auto put = writer.putAt(*form->row, *form);
    if (!put) return tl::unexpected(put.error());
    // False means that there was no such row to write; the form is then added as a new one below.
    if (*put) return {};
  }
  auto added = writer.add(*form);
  if (!added) return tl::unexpected(added.error());
  // The new row number goes into the caller's form, so a record written afterwards can refer to
  // it.
  form->row = added->toLongLong();
  return {};
}

// The forms go first: putForm gives a new form its row, and the point's record written after them
// must already carry it. The photo paths are kept as a list of their own, written last under the
// point's id.
veyrun::StoreResult<void> putPoint(StoreWriter& writer, CoordPoint& point) {
  if (auto put = putForm(writer, point.blh); !put) return put;
  if (auto put = putForm(writer, point.enu); !put) return put;
  if (auto put = putForm(writer, point.ecef); !put) return put;
  if (auto put = writer.put(point); !put) return put;
  QVariantList paths;
  for (const QString& path : point.imagePaths) paths << path;
  return writer.setList(CoordPoint::imagePathsSchema().name, point.id, paths);
}

// Declared without a body, so a form type that has no specialization below fails to link instead
// of getting a wrong field order.
template <class T>
std::optional<T> formFrom(const std::optional<std::array<double, 3>>& numbers);
template <>
std::optional<EnuCoord> formFrom(const std::optional<std::array<double, 3>>& numbers) {
  // The service answers a plane point north first.
  if (!numbers) return std::nullopt;
  // The first two numbers change places: a reply of 100, 200, 5 is north 100 and east 200, and
  // becomes EnuCoord{200, 100, 5}. pointsLine makes the same exchange on the way out.
  return EnuCoord{(*numbers)[1], (*numbers)[0], (*numbers)[2]};
}
template <>
std::optional<BlhCoord> formFrom(const std::optional<std::array<double, 3>>& numbers) {
  if (!numbers) return std::nullopt;
  return BlhCoord{(*numbers)[0], (*numbers)[1], (*numbers)[2]};
}
template <>
std::optional<EcefCoord> formFrom(const std::optional<std::array<double, 3>>& numbers) {
  if (!numbers) return std::nullopt;
  return EcefCoord{(*numbers)[0], (*numbers)[1], (*numbers)[2]};
}

// A computed form replaces the held one; a failed request keeps what a stored point had.
template <class T>
void takeForm(std::optional<T>& held, std::optional<T> computed, bool stored, const char* name) {
  // Three outcomes: a computed form takes over the held form's row, so that it is written in
  // place; without one, a stored point keeps its held form; a point that is not stored loses the
  // form, even one it came with.
  if (computed) {
    computed->row = held ? held->row : std::nullopt;
    held = computed;
  } else if (stored && held) {
    qCWarning(projectLog) << "the" << name << "form could not be computed; the stored one stays";
  } else {
    held.reset();
  }
}

}  // namespace

// Tells whether an id can serve as one folder or file name. Separators, control characters, the
// empty text, "." and ".." are refused, so the joined path stays directly under its parent; "a..b"
// passes.
bool isPlainSegment(const QString& id) {
  if (id.isEmpty() || id == QStringLiteral(".") || id == QStringLiteral("..")) return false;
  for (const QChar c : id) {
    if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  }
  return true;
}

// Puts a point together from three places: its record, the rows of its forms and the list of its
// photo paths. A point that does not exist comes back as an empty optional, not as an error.
veyrun::StoreResult<std::optional<CoordPoint>> loadPoint(const ObjectStore& store,
                                                         const QString& pointId) {
  auto found = store.find<CoordPoint>(pointId);
  if (!found || !*found) return found;
  CoordPoint& point = **found;
  auto blh = resolve(store, point.blh);
  auto enu = resolve(store, point.enu);
  auto ecef = resolve(store, point.ecef);
  // All three were read by now; the first failure in the order blh, enu, ecef is the one reported.
  if (!blh || !enu || !ecef) {
    return tl::unexpected(!blh ? blh.error() : !enu ? enu.error() : ecef.error());
  }
  point.blh = *blh;
  point.enu = *enu;
  point.ecef = *ecef;
  auto paths = store.listValues(CoordPoint::imagePathsSchema().name, pointId);
  if (!paths) return tl::unexpected(paths.error());
  for (const QVariant& path : *paths) point.imagePaths << path.toString();
  return found;
}

// ---- the builder ----

RtkProject& ProjectBuilder::project() {
  // Starts a project on first use, which is why the getters and setters can be called in any order
  // without newProject.
  if (!underConstruction) newProject();
  return *underConstruction;
}

ProjectBuilder& ProjectBuilder::newProject() {
  const QDateTime now = QDateTime::currentDateTime();
  RtkProject project;
  project.projectId = newUuid();
  project.name = now.toString(QStringLiteral("yyyy.MM.dd HH-mm"));
  project.createdAt = now;
  project.updatedAt = now;
  underConstruction = project;
  // The former stream is neither closed nor changed.
  channel = std::make_shared<BuilderStatus>();
  return *this;
}

QString ProjectBuilder::name() {
  return project().name;
}
QString ProjectBuilder::projectId() {
  return project().projectId;
}
QDateTime ProjectBuilder::createdAt() {
  return project().createdAt;
}

// The default system is made on the first call and kept in the project, so later calls give the
// same id. create relies on this effect.
CoordinateSystem ProjectBuilder::coordinateSystem() {
  RtkProject& p = project();
  if (!p.coordinateSystem)
    p.coordinateSystem = CoordinateSystem{newUuid(), QStringLiteral("default"), {}};
  return *p.coordinateSystem;
}

ProjectBuilder& ProjectBuilder::setName(const QString& name) {
  project().name = name;
  return *this;
}
ProjectBuilder& ProjectBuilder::setNote(const QString& note) {
  project().description = note;
  return *this;
}
ProjectBuilder& ProjectBuilder::setWorkerName(const QString& name) {
  project();
  workerName = name;
  return *this;
}

// The status is queued, not emitted at once: the caller can connect to the stream only after it is
// returned, and would miss a direct signal. The lambda holds the shared pointer, so the stream
// lives until the event loop delivers it. Each call queues the status again for all listeners of
// that stream.
std::shared_ptr<BuilderStatus> ProjectBuilder::status() {
  project();
  auto stream = channel;
  QMetaObject::invokeMethod(
      stream.get(), [stream] { emit stream->status(CreateProjectStatus::newProject); },
      Qt::QueuedConnection);
  return stream;
}

void ProjectBuilder::clean() {
  underConstruction.reset();
  workerName.reset();
}

RepoResult<RtkProject> ProjectBuilder::create(const CoordinateSystemConfig& config) {
  // Must come before the copy below: the call fills in a missing coordinate system, and without it
  // the later write to p.coordinateSystem->path would go through an empty optional.
  const CoordinateSystem system = coordinateSystem();
  RtkProject p = project();
  qCDebug(projectLog).noquote() << "ProjectBuilder:" + p.description;
  if (!isPlainSegment(p.projectId)) return badId(p.projectId);
  auto root = repository.projectRootDir();
  if (!root) return tl::unexpected(root.error());
  const QString folder = QDir(*root).filePath(p.projectId);
  if (!QDir().mkpath(folder)) {
    return failure(RepositoryCode::fileSystem, QStringLiteral("cannot create ") + folder);
  }
  // The file name is one plain segment whatever the system's name holds.
  QString fileName = system.name;
  fileName.replace(QRegularExpression(QStringLiteral("[/\\\\\\x00-\\x1f\\x7f]")),
                   QStringLiteral("_"));
  // With separators and control characters replaced, what can still be refused here is an empty
  // name, "." or "..".
  if (!isPlainSegment(fileName)) fileName = QStringLiteral("default");
  const QString path = QDir(folder).filePath(fileName + QStringLiteral(".cs"));
  // The file is written before any record, so a project in the store has had its configuration
  // file saved.
  auto written =
      CoordinateSystemRepository::saveCoordinateSystemConfig(path, config.toConfigString());
  if (!written) return tl::unexpected(written.error());
  p.coordinateSystem->path = *written;
  std::optional<Worker> newWorker;
  // A worker already stored under this name is used again, the first one if there are several. A
  // new one is just prepared here and gets stored in the same transaction as the project.
  if (workerName && !workerName->isEmpty()) {
    auto named = repository.workersNamed(*workerName);
    if (!named) return tl::unexpected(named.error());
    if (!named->empty()) {
      p.worker = named->front();
    } else {
      newWorker = Worker{newUuid(), *workerName};
      p.worker = newWorker;
    }
  }
  // On failure the builder still holds its project, because clean comes after this; create can be
  // called again with the same id and folder.
  if (auto stored = repository.storeNewProject(p, newWorker); !stored) {
    return tl::unexpected(stored.error());
  }
  // The stream is taken and the builder emptied before the signals go out, so a listener that uses
  // the builder starts a new project instead of changing the one just created. closedNow is set
  // first for the same reason: listeners find it true.
  auto stream = channel;
  clean();
  if (stream) {
    stream->closedNow = true;
    emit stream->status(CreateProjectStatus::created);
    emit stream->closed();
  }
  return p;
}

// ---- coordinate systems ----

RepoResult<QString> CoordinateSystemRepository::saveCoordinateSystemConfig(const QString& path,
                                                                           const QString& text) {
  // The result is not looked at; if the folder cannot be made, opening the file below fails and
  // reports it.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QSaveFile writes to a temporary file and puts it in place on commit, so a write that breaks
  // off leaves a former configuration whole.
  QSaveFile file(path);
  const QByteArray bytes = text.toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return failure(RepositoryCode::fileSystem, path + QStringLiteral(": ") + file.errorString());
  }
  return QFileInfo(path).absoluteFilePath();
}

RepoResult<CoordinateSystemConfig> CoordinateSystemRepository::loadCoordinateSystemConfig(
    const QString& path) {
  QFile file(path);
  if (!file.exists()) return failure(RepositoryCode::fileSystem, QStringLiteral("文件不存在"));
  if (!file.open(QIODevice::ReadOnly)) {
    return failure(RepositoryCode::fileSystem, path + QStringLiteral(": ") + file.errorString());
  }
  auto config = CoordinateSystemConfig::fromString(QString::fromUtf8(file.readAll()));
  // Text that cannot be parsed gets the same code as a missing or unreadable file; the detail text
  // is what tells them apart.
  if (!config) return failure(RepositoryCode::fileSystem, config.error().detail);
  return *config;
}

RepoResult<CoordinateSystem> CoordinateSystemRepository::coordinateSystemById(const QString& id) {
  auto store = realm();
  if (!store) return as(RepositoryCode::store, store.error());
  auto found = (*store)->find<CoordinateSystem>(id);
  if (!found) return as(RepositoryCode::store, found.error());
  if (!*found)
    return failure(RepositoryCode::notFound, QStringLiteral("no coordinate system ") + id);
  return **found;
}

// ---- the repository ----

ProjectRepository::ProjectRepository(veyrun::SecureStore& secureStore,
                                     TransformationSettings settings)
    : BaseRepository(secureStore), transformation(std::move(settings)) {
  // Registered so that queued connections can carry these types as signal arguments.
  qRegisterMetaType<RepositoryNotification>();
  qRegisterMetaType<RtkProject>();
}

ProjectRepository::~ProjectRepository() = default;

ProjectRepository& ProjectRepository::instance() {
  // Declared before the repository because that keeps a reference to it: local statics are
  // destroyed in reverse order, so the keychain outlives its user.
  static veyrun::KeychainSecureStore keychain;
  static ProjectRepository repository(keychain,
                                      TransformationSettings::from(veyrun::Preferences()));
  return repository;
}

RepoResult<std::shared_ptr<ObjectStore>> ProjectRepository::store() {
  auto opened = realm();
  if (!opened) return as(RepositoryCode::store, opened.error());
  return *opened;
}

RepoResult<QString> ProjectRepository::projectRootDir() {
  auto folder = Environment::folder(QStringLiteral("project"));
  if (!folder) return as(RepositoryCode::fileSystem, folder.error());
  return *folder;
}

// The one builder is kept, so a project begun in one call is still there in the next.
ProjectBuilder& ProjectRepository::projectBuilder() {
  if (!builder) builder = std::make_unique<ProjectBuilder>(*this);
  return *builder;
}

// The record refers to its worker and system by id, and its points are a separate list of ids;
// each is read here in full. A worker or system that is gone leaves the field empty. A project
// that does not exist gives an empty optional.
RepoResult<std::optional<RtkProject>> ProjectRepository::loadProject(ObjectStore& s,
                                                                     const QString& projectId) {
  auto found = s.find<RtkProject>(projectId);
  if (!found) return as(RepositoryCode::store, found.error());
  if (!*found) return std::optional<RtkProject>();
  RtkProject& project = **found;
  if (project.worker) {
    auto worker = s.find<Worker>(project.worker->id);
    if (!worker) return as(RepositoryCode::store, worker.error());
    project.worker = *worker;
  }
  if (project.coordinateSystem) {
    auto system = s.find<CoordinateSystem>(project.coordinateSystem->id);
    if (!system) return as(RepositoryCode::store, system.error());
    project.coordinateSystem = *system;
  }
  auto ids = s.listValues(RtkProject::pointsSchema().name, projectId);
  if (!ids) return as(RepositoryCode::store, ids.error());
  for (const QVariant& id : *ids) {
    auto point = loadPoint(s, id.toString());
    if (!point) return as(RepositoryCode::store, point.error());
    // An id whose point is gone is passed over, so the project still loads.
    if (*point) project.points.push_back(std::move(**point));
  }
  return std::move(*found);
}

// Looks in three places in turn: the project held in memory, the one named by the record with key
// 0, and at last a newly created one with the default configuration. A successful call therefore
// always has a project to give.
RepoResult<RtkProject> ProjectRepository::currentProject() {
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  if (!current) {
    auto record = (*s)->find<CurrentProject>(qint64(0));
    if (!record) return as(RepositoryCode::store, record.error());
    if (*record && (*record)->project) {
      auto project = loadProject(**s, (*record)->project->projectId);
      if (!project) return tl::unexpected(project.error());
      // Stays empty when the record names a project that no longer exists; the next block then
      // makes a new one.
      current = *project;
    }
  }
  if (!current) {
    // A builder of its own, so a project the editor is building stays as it is.
    ProjectBuilder own(*this);
    // Replaces the builder's default name, which has the time as well, by the day alone.
    own.setName(QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd")));
    auto made = own.create(CoordinateSystemConfig::defaultConfig());
    if (!made) return tl::unexpected(made.error());
    // Recorded before it is held in memory, so the next run finds this project instead of making
    // another.
    auto written = (*s)->write([&](StoreWriter& w) { return w.put(CurrentProject{0, *made}); });
    if (!written) return as(RepositoryCode::store, written.error());
    current = *made;
  }
  return *current;
}

std::unique_ptr<veyrun::StoreWatch> ProjectRepository::projectsChanges() {
  auto s = store();
  return s ? veyrun::StoreWatch::collection(*s, RtkProject::tableSchema().name) : nullptr;
}

std::unique_ptr<veyrun::StoreWatch> ProjectRepository::pointsChanges() {
  auto s = store();
  // Uses the project in memory and does not load one, so the result is null until currentProject
  // or applyProject has run. The watch is made for the id current at this moment; after a change
  // of project a new one has to be asked for.
  if (!s || !current) return nullptr;
  return veyrun::StoreWatch::list(*s, RtkProject::pointsSchema().name, current->projectId);
}

std::unique_ptr<veyrun::StoreWatch> ProjectRepository::pointChanges(const QString& pointId) {
  auto s = store();
  return s ? veyrun::StoreWatch::record(*s, CoordPoint::tableSchema().name, pointId) : nullptr;
}

RepoResult<std::vector<RtkProject>> ProjectRepository::allProjects() {
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  auto rows = (*s)->all<RtkProject>();
  if (!rows) return as(RepositoryCode::store, rows.error());
  std::vector<RtkProject> projects;
  // The rows give the ids; loadProject then reads each project whole, with worker, system and
  // points.
  for (const RtkProject& row : *rows) {
    auto project = loadProject(**s, row.projectId);
    if (!project) return tl::unexpected(project.error());
    if (*project) projects.push_back(std::move(**project));
  }
  return projects;
}

RepoResult<std::optional<RtkProject>> ProjectRepository::findProjectById(const QString& projectId) {
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  return loadProject(**s, projectId);
}

RepoResult<void> ProjectRepository::applyProject(const RtkProject& project) {
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  // Written whether or not the record is there yet, so the choice outlives the run.
  auto written = (*s)->write([&](StoreWriter& w) { return w.put(CurrentProject{0, project}); });
  if (!written) return as(RepositoryCode::store, written.error());
  // Memory and signal come after the write, so listeners hear of a choice that is already stored.
  current = project;
  emit currentProjectChanged(project);
  return {};
}

RepoResult<void> ProjectRepository::deleteProject(const RtkProject& project) {
  // The id becomes part of a path that is deleted with all its contents, so it is tested before
  // anything else.
  if (!isPlainSegment(project.projectId)) return badId(project.projectId);
  if (current && current->projectId == project.projectId) {
    return failure(RepositoryCode::refused,
                   QStringLiteral("the current project cannot be deleted"));
  }
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  // Trouble with the folder is logged but does not stop the deletion: the records go all the same.
  if (auto root = projectRootDir()) {
    const QString folder = QDir(*root).filePath(project.projectId);
    if (QFileInfo(folder).isSymLink() || !isStrictChild(*root, folder)) {
      // A folder that was never made also fails isStrictChild, since it has no canonical path; it
      // is passed over without a warning.
      if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink()) {
        qCWarning(projectLog) << "not removing a project folder outside the project root:"
                              << folder;
      }
    } else if (!removeTree(folder)) {
      qCWarning(projectLog) << "the project folder was not removed whole:" << folder;
    }
  }
  // One transaction, so the coordinate system does not go without its project.
  auto written = (*s)->write([&](StoreWriter& w) -> veyrun::StoreResult<void> {
    if (project.coordinateSystem) {
      auto removed = w.remove<CoordinateSystem>(project.coordinateSystem->id);
      if (!removed) return tl::unexpected(removed.error());
    }
    auto removed = w.remove<RtkProject>(project.projectId);
    if (!removed) return tl::unexpected(removed.error());
    return {};
  });
  if (!written) return as(RepositoryCode::store, written.error());
  return {};
}

RepoResult<std::vector<Worker>> ProjectRepository::workersNamed(const QString& name) {
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  auto found = (*s)->query<Worker>({{QStringLiteral("name"), veyrun::FilterOp::equal, name}});
  if (!found) return as(RepositoryCode::store, found.error());
  return *found;
}

RepoResult<void> ProjectRepository::storeNewProject(const RtkProject& project,
                                                    const std::optional<Worker>& newWorker) {
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  // System, new worker and project go in together or not at all. The project comes last because it
  // refers to the other two.
  auto written = (*s)->write([&](StoreWriter& w) -> veyrun::StoreResult<void> {
    if (project.coordinateSystem) {
      if (auto put = w.put(*project.coordinateSystem); !put) return put;
    }
    if (newWorker) {
      if (auto put = w.put(*newWorker); !put) return put;
    }
    return w.put(project);
  });
  if (!written) return as(RepositoryCode::store, written.error());
  return {};
}

// The point is taken by value: addOtherCoord changes it through a reference across its awaits, and
// this frame keeps it alive meanwhile.
QCoro::Task<RepoResult<void>> ProjectRepository::addPoint(CoordPoint point) {
  if (!current)
    co_return failure(RepositoryCode::noCurrentProject, QStringLiteral("no current project"));
  if (!isPlainSegment(point.id)) co_return badId(point.id);
  // Comes before the write, since it fills in the computed forms that are then stored with the
  // point.
  auto completed = co_await addOtherCoord(point);
  if (!completed) co_return completed;
  auto s = store();
  if (!s) co_return tl::unexpected(s.error());
  qCDebug(projectLog).noquote() << "add points:" + QString::fromUtf8(point.toEJson().text());
  const QString projectId = current->projectId;
  // The point and its place in the project's list are written in one transaction. The list is read
  // inside it too, so the append starts from what the store holds at that moment.
  auto written = (*s)->write([&](StoreWriter& w) -> veyrun::StoreResult<void> {
    if (auto put = putPoint(w, point); !put) return put;
    auto ids = w.reader().listValues(RtkProject::pointsSchema().name, projectId);
    if (!ids) return tl::unexpected(ids.error());
    ids->append(point.id);
    return w.setList(RtkProject::pointsSchema().name, projectId, *ids);
  });
  if (!written) co_return as(RepositoryCode::store, written.error());
  current->points.push_back(point);
  emit coordPointChanged(RepositoryNotification::add({point}));
  co_return RepoResult<void>();
}

RepoResult<std::optional<CoordPoint>> ProjectRepository::findPoint(const QString& pointId) {
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  auto found = loadPoint(**s, pointId);
  if (!found) return as(RepositoryCode::store, found.error());
  return *found;
}

RepoResult<void> ProjectRepository::deletePoint(const std::vector<CoordPoint>& points) {
  if (!current)
    return failure(RepositoryCode::noCurrentProject, QStringLiteral("no current project"));
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  auto written = (*s)->write([&](StoreWriter& w) -> veyrun::StoreResult<void> {
    for (const CoordPoint& point : points) {
      // A point that is gone already is skipped.
      auto removed = w.remove<CoordPoint>(point.id);
      if (!removed) return tl::unexpected(removed.error());
    }
    return {};
  });
  // A failed transaction announces nothing: the list keeps its rows.
  if (!written) return as(RepositoryCode::store, written.error());
  // Matched by id, so the points handed in may differ from the held ones in their other fields.
  std::erase_if(current->points, [&](const CoordPoint& held) {
    return std::any_of(points.begin(), points.end(),
                       [&](const CoordPoint& gone) { return gone.id == held.id; });
  });
  emit coordPointChanged(RepositoryNotification::remove(points));
  return {};
}

// Moves a photo into the point's folder in three steps: copy, list entry, removal of the source.
// The source goes last, so a failed copy or write leaves the original picture where it was.
RepoResult<void> ProjectRepository::addCoordinatesImage(const CoordPoint& point,
                                                        const QString& sourcePath,
                                                        const QDateTime& time) {
  auto folder = CoordPointExt::imagesDir(point);
  if (!folder) return tl::unexpected(folder.error());
  const QString target = QDir(*folder).filePath(CoordPointExt::photoName(time));
  QFile source(sourcePath);
  // QFile::copy does not overwrite: a second photo with the same time down to the millisecond has
  // the same name and fails here.
  if (!source.copy(target)) {
    return failure(RepositoryCode::fileSystem,
                   QStringLiteral("cannot copy %1: %2").arg(sourcePath, source.errorString()));
  }
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  const QString list = CoordPoint::imagePathsSchema().name;
  auto written = (*s)->write([&](StoreWriter& w) -> veyrun::StoreResult<void> {
    auto paths = w.reader().listValues(list, point.id);
    if (!paths) return tl::unexpected(paths.error());
    paths->append(QFileInfo(target).absoluteFilePath());
    return w.setList(list, point.id, *paths);
  });
  if (!written) {
    // Takes the copy back, so that no file stays behind without an entry.
    QFile::remove(target);
    return as(RepositoryCode::store, written.error());
  }
  QFile::remove(sourcePath);
  return {};
}

RepoResult<void> ProjectRepository::removeCoordinatesImage(const CoordPoint& point, int index) {
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  const QString list = CoordPoint::imagePathsSchema().name;
  // The index counts in the stored list, not in point.imagePaths, which may be older. With three
  // photos 0 to 2 are accepted; 3 and -1 are out of range.
  auto paths = (*s)->listValues(list, point.id);
  if (!paths) return as(RepositoryCode::store, paths.error());
  qCDebug(projectLog).noquote() << "imagePaths:1:" + QString::number(paths->size());
  if (index < 0 || index >= paths->size()) {
    return failure(RepositoryCode::outOfRange,
                   QStringLiteral("photo %1 of %2").arg(index).arg(paths->size()));
  }
  const QString path = (*paths)[index].toString();
  auto folder = CoordPointExt::imagesDir(point);
  if (!folder) return tl::unexpected(folder.error());
  // A file that is already gone is no error. The entry is removed below, so a call whose list
  // write failed can be repeated after the file was deleted.
  if (QFileInfo::exists(path)) {
    // Only a file in the point's own photo folder is ever deleted.
    if (isStrictChild(*folder, path) && !QFileInfo(path).isSymLink()) {
      QFile::remove(path);
    } else {
      qCWarning(projectLog) << "a photo entry outside the point's folder; only the entry goes:"
                            << path;
    }
  }
  paths->removeAt(index);
  auto written = (*s)->write([&](StoreWriter& w) { return w.setList(list, point.id, *paths); });
  if (!written) return as(RepositoryCode::store, written.error());
  return {};
}

// The line is taken by reference and must outlive the await; addOtherCoord keeps it in a local
// variable. Without a current project that has a system there is no configuration path to send,
// and the result is empty.
QCoro::Task<std::optional<std::array<double, 3>>> ProjectRepository::transform(const QString& line,
                                                                               CoordForm source,
                                                                               CoordForm target) {
  if (!current || !current->coordinateSystem) {
    qCDebug(projectLog) << "coordinateTransformation:catch: no current project with a system";
    co_return std::nullopt;
  }
  co_return co_await transformation.transform(current->coordinateSystem->path, line, source,
                                              target);
}

// Computes the two other forms from the one named by originalCoordSystem, and changes the caller's
// point in place. A failed request is no error here: takeForm decides what becomes of that form.
QCoro::Task<RepoResult<void>> ProjectRepository::addOtherCoord(CoordPoint& point) {
  const auto base = coordinateSystemTypeFromString(point.originalCoordSystem);
  // An original system that is not recognized leaves the point as it is and counts as success.
  if (!base) co_return RepoResult<void>();
  // The original form is the source of both requests and is dereferenced below, so it has to be
  // there.
  const bool missing = (*base == CoordinateSystemType::BLH && !point.blh) ||
                       (*base == CoordinateSystemType::ENU && !point.enu) ||
                       (*base == CoordinateSystemType::ECEF && !point.ecef);
  if (missing) {
    co_return failure(RepositoryCode::missingForm,
                      QStringLiteral("the point has no %1 form").arg(nameOf(*base)));
  }
  auto s = store();
  if (!s) co_return tl::unexpected(s.error());
  auto stored = loadPoint(**s, point.id);
  if (!stored) co_return as(RepositoryCode::store, stored.error());
  const bool isStored = stored->has_value();
  if (isStored) {
    // The stored point's rows, so its forms are written over in place.
    point.blh = point.blh ? point.blh : (*stored)->blh;
    point.enu = point.enu ? point.enu : (*stored)->enu;
    point.ecef = point.ecef ? point.ecef : (*stored)->ecef;
    if (point.blh && (*stored)->blh) point.blh->row = (*stored)->blh->row;
    if (point.enu && (*stored)->enu) point.enu->row = (*stored)->enu->row;
    if (point.ecef && (*stored)->ecef) point.ecef->row = (*stored)->ecef->row;
  }
  // Each case sends the same source line twice, once per target form; the second request starts
  // when the first has ended.
  switch (*base) {
    case CoordinateSystemType::BLH: {
      const QString line = CoordinateTransformation::pointsLine(*point.blh);
      auto enu = co_await transform(line, CoordForm::blh, CoordForm::enu);
      auto ecef = co_await transform(line, CoordForm::blh, CoordForm::ecef);
      takeForm(point.enu, formFrom<EnuCoord>(enu), isStored, "plane");
      takeForm(point.ecef, formFrom<EcefCoord>(ecef), isStored, "earth-centred");
      break;
    }
    case CoordinateSystemType::ENU: {
      const QString line = CoordinateTransformation::pointsLine(*point.enu);
      auto ecef = co_await transform(line, CoordForm::enu, CoordForm::ecef);
      auto blh = co_await transform(line, CoordForm::enu, CoordForm::blh);
      takeForm(point.ecef, formFrom<EcefCoord>(ecef), isStored, "earth-centred");
      takeForm(point.blh, formFrom<BlhCoord>(blh), isStored, "geodetic");
      break;
    }
    case CoordinateSystemType::ECEF: {
      const QString line = CoordinateTransformation::pointsLine(*point.ecef);
      auto enu = co_await transform(line, CoordForm::ecef, CoordForm::enu);
      auto blh = co_await transform(line, CoordForm::ecef, CoordForm::blh);
      takeForm(point.enu, formFrom<EnuCoord>(enu), isStored, "plane");
      takeForm(point.blh, formFrom<BlhCoord>(blh), isStored, "geodetic");
      break;
    }
  }
  // A point already in the store gets its forms written here; for a new one this is left to
  // addPoint, which writes the whole point.
  if (isStored) {
    auto written = (*s)->write([&](StoreWriter& w) -> veyrun::StoreResult<void> {
      if (auto put = putForm(w, point.blh); !put) return put;
      if (auto put = putForm(w, point.enu); !put) return put;
      if (auto put = putForm(w, point.ecef); !put) return put;
      // The record is read again inside the transaction and just its forms are replaced, so other
      // fields changed during the requests are kept. If the point was deleted meanwhile, its
      // record is not written again.
      auto row = w.reader().find<CoordPoint>(point.id);
      if (!row) return tl::unexpected(row.error());
      if (!*row) return {};
      CoordPoint updated = **row;
      updated.blh = point.blh;
      updated.enu = point.enu;
      updated.ecef = point.ecef;
      return w.put(updated);
    });
    if (!written) co_return as(RepositoryCode::store, written.error());
  }
  co_return RepoResult<void>();
}

RepoResult<void> ProjectRepository::updatePointPosition(const CoordPoint& point) {
  if (!isPlainSegment(point.id)) return badId(point.id);
  auto s = store();
  if (!s) return tl::unexpected(s.error());
  auto stored = loadPoint(**s, point.id);
  if (!stored) return as(RepositoryCode::store, stored.error());
  if (!*stored) return failure(RepositoryCode::notFound, QStringLiteral("no point ") + point.id);
  // Starts from the stored point, so of the given one just the device height and the three forms
  // are taken over.
  CoordPoint next = **stored;
  next.deviceHeight = point.deviceHeight;
  // Takes the given form but keeps the stored row number, so putForm writes over the old row
  // instead of adding one. A form that is not given clears the field.
  const auto keepRow = [](auto& form, const auto& given) {
    const auto row = form ? form->row : std::nullopt;
    form = given;
    if (form) form->row = row;
  };
  keepRow(next.blh, point.blh);
  keepRow(next.enu, point.enu);
  keepRow(next.ecef, point.ecef);
  auto written = (*s)->write([&](StoreWriter& w) -> veyrun::StoreResult<void> {
    if (auto put = putForm(w, next.blh); !put) return put;
    if (auto put = putForm(w, next.enu); !put) return put;
    if (auto put = putForm(w, next.ecef); !put) return put;
    return w.put(next);
  });
  if (!written) return as(RepositoryCode::store, written.error());
  return {};
}

// ---- point extension ----

RepoResult<std::optional<double>> CoordPointExt::phaseCenterHeight(const CoordPoint& point) {
  if (!point.deviceHeight) return std::optional<double>();
  // Without a type the height is taken as it stands; a type name that is not known is an error.
  if (!point.deviceHeightType) return point.deviceHeight;
  const auto type = deviceHeightTypeFromName(*point.deviceHeightType);
  if (!type) {
    return failure(RepositoryCode::notFound,
                   QStringLiteral("unknown height type ") + *point.deviceHeightType);
  }
  return std::optional<double>(*type == DeviceHeightType::poleHeight ? *point.deviceHeight + 0.1699
                                                                     : *point.deviceHeight);
}

RepoResult<QString> CoordPointExt::imagesDir(const CoordPoint& point) {
  // The id becomes a folder name in the path below, so it has to be one plain segment.
  if (!isPlainSegment(point.id)) return badId(point.id);
  auto folder =
      Environment::folder(QStringLiteral("coordinateRes/") + point.id + QStringLiteral("/images"));
  if (!folder) return as(RepositoryCode::fileSystem, folder.error());
  return *folder;
}

// The time goes down to milliseconds, which keeps photos taken within the same second apart.
QString CoordPointExt::photoName(const QDateTime& time) {
  return time.toString(QStringLiteral("yy-MM-dd_HH-mm-ss-zzz")) + QStringLiteral(".jpg");
}

}  // namespace kavo

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "common/database/StoreWatch.h"
#include "kavo/data/BaseRepository.h"
#include "kavo/data/CoordinateTransformation.h"
#include "kavo/data/Schemas.h"
#include "kavo/data/models/coord/CoordinateSystemConfig.h"

namespace kavo {

enum class RepositoryCode {
  store,             // the store failed; the detail says how
  noCurrentProject,  // no current project resolved in this run
  invalidId,         // an id that is not one plain path segment
  fileSystem,        // a folder or file could not be made, written or copied
  outOfRange,        // an index outside a list
  missingForm,       // the point's named base form is missing
  refused,           // an operation the module does not allow (deleting the current project)
  notFound,
};
template <class T>
using RepoResult = veyrun::Result<T, RepositoryCode>;

// A project's status while the builder makes it.
enum class CreateProjectStatus { unknown, newProject, created };

// Points added to or deleted from the current project, in the caller's order.
struct RepositoryNotification {
  ChangeType type = ChangeType::add;
  std::vector<CoordPoint> items;
  [[nodiscard]] static RepositoryNotification add(std::vector<CoordPoint> items) {
    return {ChangeType::add, std::move(items)};
  }
  [[nodiscard]] static RepositoryNotification remove(std::vector<CoordPoint> items) {
    return {ChangeType::delete_, std::move(items)};
  }
};

// True for an id that names one plain folder: not empty, ".", ".." and without "/", "\" or
// control characters.
[[nodiscard]] bool isPlainSegment(const QString& id);

class ProjectRepository;

// One builder's status stream: `newProject` when a listener starts, then the builder's
// statuses until the project is created, then closed.
class BuilderStatus : public QObject {
  Q_OBJECT
 public:
  [[nodiscard]] bool isClosed() const { return closedNow; }
 signals:
  void status(kavo::CreateProjectStatus status);
  void closed();

 private:
  friend class ProjectBuilder;
  bool closedNow = false;
};

// Assembles one new project at a time: id, name, note, worker, coordinate system.
class ProjectBuilder {
 public:
  explicit ProjectBuilder(ProjectRepository& repository) : repository(repository) {}

  ProjectBuilder& newProject();
  [[nodiscard]] QString name();
  [[nodiscard]] QString projectId();
  [[nodiscard]] QDateTime createdAt();
  [[nodiscard]] CoordinateSystem coordinateSystem();
  ProjectBuilder& setName(const QString& name);
  ProjectBuilder& setNote(const QString& note);
  ProjectBuilder& setWorkerName(const QString& name);
  // The stream of the project under construction (started when there is none).
  [[nodiscard]] std::shared_ptr<BuilderStatus> status();
  // Writes the folder and its ".cs" file (atomically, waited for), then stores the project.
  // A failure stores nothing and leaves the status stream open.
  [[nodiscard]] RepoResult<RtkProject> create(const CoordinateSystemConfig& config);
  void clean();

 private:
  RtkProject& project();
  ProjectRepository& repository;
  std::optional<RtkProject> underConstruction;
  std::optional<QString> workerName;
  std::shared_ptr<BuilderStatus> channel;
};

// The ".cs" files of projects and the coordinate-system records.
class CoordinateSystemRepository : public BaseRepository {
 public:
  using BaseRepository::BaseRepository;
  // Written atomically and waited for: a failed write is the caller's failure.
  [[nodiscard]] static RepoResult<QString> saveCoordinateSystemConfig(const QString& path,
                                                                      const QString& text);
  [[nodiscard]] static RepoResult<CoordinateSystemConfig> loadCoordinateSystemConfig(
      const QString& path);
  [[nodiscard]] RepoResult<CoordinateSystem> coordinateSystemById(const QString& id);
};

// The module's projects and the points of the current project, with their photos and their
// coordinate forms from the transformation service. UI thread only.
class ProjectRepository : public QObject, public BaseRepository {
  Q_OBJECT

 public:
  ProjectRepository(veyrun::SecureStore& secureStore, TransformationSettings settings = {});
  ~ProjectRepository() override;

  // The run's repository, on the app's keychain.
  [[nodiscard]] static ProjectRepository& instance();

  [[nodiscard]] RepoResult<RtkProject> currentProject();
  [[nodiscard]] const std::optional<RtkProject>& heldProject() const { return current; }
  [[nodiscard]] std::unique_ptr<veyrun::StoreWatch> projectsChanges();
  // The current project's point list: once on subscription, then after every write that
  // changes the list, one of its points or a form a point links.
  [[nodiscard]] std::unique_ptr<veyrun::StoreWatch> pointsChanges();
  // One point: its changes and its deletion.
  [[nodiscard]] std::unique_ptr<veyrun::StoreWatch> pointChanges(const QString& pointId);
  [[nodiscard]] RepoResult<std::vector<RtkProject>> allProjects();
  [[nodiscard]] RepoResult<std::optional<RtkProject>> findProjectById(const QString& projectId);
  [[nodiscard]] RepoResult<void> applyProject(const RtkProject& project);
  [[nodiscard]] RepoResult<void> deleteProject(const RtkProject& project);
  [[nodiscard]] ProjectBuilder& projectBuilder();
  [[nodiscard]] RepoResult<QString> projectRootDir();

  [[nodiscard]] QCoro::Task<RepoResult<void>> addPoint(CoordPoint point);
  [[nodiscard]] RepoResult<std::optional<CoordPoint>> findPoint(const QString& pointId);
  [[nodiscard]] RepoResult<void> deletePoint(const std::vector<CoordPoint>& points);
  [[nodiscard]] RepoResult<void> addCoordinatesImage(const CoordPoint& point,
                                                     const QString& sourcePath,
                                                     const QDateTime& time);
  [[nodiscard]] RepoResult<void> removeCoordinatesImage(const CoordPoint& point, int index);

  // Completes the point's two other forms from its base form, one request after the other.
  [[nodiscard]] QCoro::Task<RepoResult<void>> addOtherCoord(CoordPoint& point);
  // Writes a stored point's device height and its three forms in one transaction, each form
  // over the point's own row; nothing else of the point changes.
  [[nodiscard]] RepoResult<void> updatePointPosition(const CoordPoint& point);
  [[nodiscard]] QCoro::Task<std::optional<std::array<double, 3>>> transform(const QString& line,
                                                                            CoordForm source,
                                                                            CoordForm target);

  // The store writes of a builder's project, in one transaction.
  [[nodiscard]] RepoResult<void> storeNewProject(const RtkProject& project,
                                                 const std::optional<Worker>& newWorker);
  [[nodiscard]] RepoResult<std::vector<Worker>> workersNamed(const QString& name);

 signals:
  void currentProjectChanged(const kavo::RtkProject& project);
  void coordPointChanged(const kavo::RepositoryNotification& notification);

 private:
  [[nodiscard]] RepoResult<std::shared_ptr<veyrun::ObjectStore>> store();
  [[nodiscard]] RepoResult<std::optional<RtkProject>> loadProject(veyrun::ObjectStore& store,
                                                                  const QString& projectId);

  std::optional<RtkProject> current;
  std::unique_ptr<ProjectBuilder> builder;
  CoordinateTransformation transformation;
};

// `phaseCenterHeight` and `imagesDir` of a point.
class CoordPointExt {
 public:
  // None without a height; an error for a height type the module does not know.
  [[nodiscard]] static RepoResult<std::optional<double>> phaseCenterHeight(const CoordPoint& point);
  // "coordinateRes/<pointId>/images", made when missing.
  [[nodiscard]] static RepoResult<QString> imagesDir(const CoordPoint& point);
  // The photo file name of a moment: "24-05-17_14-03-07-042.jpg".
  [[nodiscard]] static QString photoName(const QDateTime& time);
};

// Reads a stored point with its forms and photo paths.
[[nodiscard]] veyrun::StoreResult<std::optional<CoordPoint>> loadPoint(
    const veyrun::ObjectStore& store, const QString& pointId);

}  // namespace kavo

Q_DECLARE_METATYPE(kavo::RepositoryNotification)
Q_DECLARE_METATYPE(kavo::RtkProject)

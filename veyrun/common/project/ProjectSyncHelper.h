#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "api/ResultData.h"
#include "model/project/Project.h"
#include "model/project/ProjectSyncOperation.h"
#include "utils/AsyncMutex.h"
#include "utils/CancelToken.h"
#include "utils/Result.h"

namespace veyrun {

class ObjectStore;
class Preferences;

// The device cloud's project endpoints as the synchroniser calls them.
struct ProjectSyncCloud {
  // One page of 500 records; a cancelled token ends it with code 101.
  std::function<QCoro::Task<api::ResultData>(int page, CancelToken token)> list;
  // The JSON text of the save list {"project": list}'s list.
  std::function<QCoro::Task<api::ResultData>(QByteArray projectList)> save;
  std::function<QCoro::Task<api::ResultData>(QStringList projectIds)> remove;

  // AirportApi on the device-cloud base address.
  [[nodiscard]] static ProjectSyncCloud airport();
};

struct ProjectSyncDeps {
  ProjectSyncCloud cloud;
  // The store of the moment; none while it is not open.
  std::function<std::shared_ptr<ObjectStore>()> store;
  // The preference store that holds "unSyncProjectList".
  std::function<Preferences&()> prefs;
  // The signed-in user's phone; none while nobody is signed in.
  std::function<std::optional<QString>()> userPhone;
  std::function<QDateTime()> now;
};

enum class SyncCode {
  noStore,  // the project store is not open
  refused,  // the cloud answered without success (HTTP, envelope, time-out, no answer)
  badPage,  // a page without "data", or with a record that does not read
  noUser,   // a page with records while nobody is signed in
};
using SyncResult = Result<void, SyncCode>;

// Keeps the signed-in user's project records and the user's cloud project list in step: a
// run fetches the cloud list page by page and merges it into the store, then uploads the
// pending deletions, the pending renames and the records never uploaded. Local renames and
// deletions wait as pending operations per user in the preference "unSyncProjectList".
// Everything carried between runs belongs to the phone it was built for; a change of user
// forgets it. UI thread only; lives for the whole run of the app.
class ProjectSyncHelper {
 public:
  static constexpr int pageSize = 500;
  static constexpr int batchSize = 10;

  explicit ProjectSyncHelper(ProjectSyncDeps deps);
  ~ProjectSyncHelper();
  ProjectSyncHelper(const ProjectSyncHelper&) = delete;
  ProjectSyncHelper& operator=(const ProjectSyncHelper&) = delete;

  // The run's instance over the app's cloud client, store, preferences and user, built on
  // the first call; install(nullptr) releases it at exit.
  [[nodiscard]] static ProjectSyncHelper& getInstance();
  static void install(std::unique_ptr<ProjectSyncHelper> helper);

  // Starts a run: clears the cancel flag and makes a new cancel handle.
  void init();
  // Queues the projects to upload (the current user's only); entries already queued stay.
  [[nodiscard]] QCoro::Task<> setUnUploadProjects(std::vector<Project> projects);
  // Reads the cloud list from the page due and merges it into the store. Fails when a page
  // fails for another reason than a cancel; a failed merge is logged and passes.
  [[nodiscard]] QCoro::Task<SyncResult> fetch();
  // Deletions, renames, then the queued projects in batches of 10. Single requests that
  // fail leave their work for the next run.
  [[nodiscard]] QCoro::Task<SyncResult> startUploading();
  [[nodiscard]] QCoro::Task<> commit();
  // Stops the run before its next step and aborts a list request in flight.
  void cancel();
  // Records local changes: each replaces the pending ones of its project. Renames are sent
  // at once; deletions wait for the next run.
  [[nodiscard]] QCoro::Task<> setLocalOperation(std::vector<ProjectSyncOperation> operations);

  // Called with (remaining, total) after every upload step.
  void setProgressListener(std::function<void(int remaining, int total)> listener);

  [[nodiscard]] int syncTotal() const { return total; }
  [[nodiscard]] int syncRemaining() const { return remaining; }
  [[nodiscard]] int nextPage() const { return carried.nextPage; }
  [[nodiscard]] int remoteTotal() const { return carried.remoteTotal; }
  [[nodiscard]] bool isCancelled() const { return cancelled; }
  [[nodiscard]] std::vector<QString> unUploadProjectIds() const { return carried.toUpload.keys(); }
  // The current user's pending operations as the preference holds them.
  [[nodiscard]] std::vector<ProjectSyncOperation> pendingOperations() const;

 private:
  // Projects by projectId in insertion order; a replaced entry keeps its place.
  class ProjectMap {
   public:
    void put(const Project& project);
    void remove(const QString& projectId);
    [[nodiscard]] const Project* find(const QString& projectId) const;
    [[nodiscard]] std::vector<QString> keys() const { return order; }
    [[nodiscard]] qsizetype size() const { return qsizetype(order.size()); }
    void clear();

   private:
    std::vector<QString> order;
    std::map<QString, Project> byId;
  };
  // What a run leaves for the next: all of it is the account's of `phone`.
  struct Carried {
    QString phone;
    ProjectMap toUpload;
    ProjectMap remote;
    int nextPage = 1;
    int remoteTotal = 0;
    int pagesRead = 0;
  };
  enum class PageEnd { more, last, cancelled };

  // Forgets what was carried for another account.
  void adoptUser();
  [[nodiscard]] QString phone() const;
  [[nodiscard]] QCoro::Task<Result<PageEnd, SyncCode>> fetchPage();
  [[nodiscard]] QCoro::Task<SyncResult> merge();
  [[nodiscard]] QCoro::Task<SyncResult> applyRemote(Project remote, std::optional<Project> local);
  [[nodiscard]] SyncResult onlyRemoteUpdate(Project local, const Project& remote);
  void onlyLocalUpdate(const Project& local);
  [[nodiscard]] SyncResult setIsUpload(Project project, bool status);
  [[nodiscard]] QCoro::Task<> uploadDeleteProjects();
  [[nodiscard]] QCoro::Task<> uploadUpdateProjects();
  [[nodiscard]] QCoro::Task<> uploadProjects();
  [[nodiscard]] QCoro::Task<bool> saveBatch(std::vector<Project> batch);
  void changeSyncTotal();

  // The pending list: every change is one reload-change-save under pendingLock, so a change
  // made while a request is out is never overwritten.
  [[nodiscard]] std::vector<ProjectSyncOperation> loadPending() const;
  void savePending(const std::vector<ProjectSyncOperation>& operations);
  [[nodiscard]] QCoro::Task<> changePending(
      std::function<void(std::vector<ProjectSyncOperation>&)> change);

  ProjectSyncDeps deps;
  Carried carried;
  int total = 0;
  int remaining = 0;
  std::function<void(int, int)> progressListener;
  CancelToken cancelToken;
  bool cancelled = false;
  AsyncMutex pendingLock;
};

}  // namespace veyrun

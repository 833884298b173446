#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "common/database/StoreCode.h"
#include "common/webdav/DClient.h"
#include "common/webdav/FileInfo.h"
#include "model/project/FileListResult.h"
#include "model/project/Project.h"
#include "slam/models/SlamDeviceType.h"
#include "slam/service/WebDavHelper.h"
#include "utils/Result.h"

namespace veyrun {

class ObjectStore;
class SlamDevice;

// The facts of a scanner that a download needs, copied so a pass never holds the device.
struct DownloadScanner {
  SlamDeviceType type = SlamDeviceType::unknown;
  std::optional<QString> sn;
  // The file service's host.
  QString ip;

  [[nodiscard]] static DownloadScanner of(const SlamDevice& device);
};

struct ProjectDownloaderDeps {
  // The current scanner, for the client used before the first `init`.
  const WebDavScannerSource& scanners;
  WebDavSettings webDav;
  // The store of the moment (none while it is not open) and the signed-in user's phone ("").
  std::function<std::shared_ptr<ObjectStore>()> store;
  std::function<QString()> userPhone;
  // Where the identifier file of a second-generation project is written before its upload.
  QString cacheFolder;
};

enum class DownloadCode {
  listing,    // a listing of the scanner's root failed
  cancelled,  // cancel() was called while the pass ran
  network,    // the scanner went away during a file tree; the pass was cancelled
  tooLarge,   // a project's file tree passed a bound of ProjectTreeLimits; the pass ended
};

// What one project's file tree may hold: a scanner's projects are a few levels of a few
// thousand files, and a tree past these bounds is a broken or hostile file service.
struct ProjectTreeLimits {
  static constexpr int maxDepth = 32;               // folder levels below the project folder
  static constexpr qint64 maxEntries = 100000;      // files and folders of the whole tree
  static constexpr qsizetype maxPathLength = 4096;  // characters of an entry's path
};
using DownloadResult = Result<void, DownloadCode>;

// What the download dialog is told while a pass runs. `onFailure` gets the error's text once
// when a pass ends by a failure; a cancel of the caller's own reports nothing.
struct DownloadCallbacks {
  std::function<void(const std::vector<FileInfo>& sorties)> onGetSorties;
  std::function<void(const QString& sortie, int total, int current)> onProgress;
  std::function<void(int stored)> onSuccess;
  std::function<void(const QString& error)> onFailure;
};

// Brings the projects of a scanner's file service ("/SN_<sortie>/<project>/") into the
// project store: one record per project the account does not know yet, with its file tree,
// size and file count (no file content is copied), and the folder's name for records whose
// folder was renamed. Also renames and deletes project folders for the project list.
// UI thread only; one pass at a time, as the project list drives it.
class ProjectDownloader {
 public:
  explicit ProjectDownloader(ProjectDownloaderDeps deps);
  ~ProjectDownloader();
  ProjectDownloader(const ProjectDownloader&) = delete;
  ProjectDownloader& operator=(const ProjectDownloader&) = delete;

  // The run's instance, built from the app's repository, global state and folders on the
  // first call; install(nullptr) releases it at exit.
  [[nodiscard]] static ProjectDownloader& getInstance();
  static void install(std::unique_ptr<ProjectDownloader> downloader);

  // The scanner to read and the signed-in user's phone (""). A new user or scanner forgets
  // what the last getAll found; the file-service client follows the given scanner. A refresh
  // (the same user and scanner) while getAll runs leaves that pass and what it finds alone.
  void init(std::optional<DownloadScanner> device, const QString& userPhone);
  // The user's local records, by projectId.
  void setProjects(const std::vector<Project>& projects);
  void setCallbacks(DownloadCallbacks next) { callbacks = std::move(next); }

  // Reads the sorties and their project folders. Fails only when the root cannot be listed.
  [[nodiscard]] QCoro::Task<DownloadResult> getAll();
  [[nodiscard]] bool needsUpdate() const { return !toAdd.empty() || !toRename.empty(); }
  // Projects to add plus records to rename, as the last getAll found them.
  [[nodiscard]] int total() const { return totalCount; }
  // Renames the records, then stores the projects to add. Does nothing without a scanner
  // or its serial number.
  [[nodiscard]] QCoro::Task<DownloadResult> download();
  // Ends a running pass before its next project or tree entry.
  void cancel();

  // A project folder's identifier, or none. The lookups fail when a listing or the
  // identifier file cannot be read, or a new identifier file cannot be uploaded.
  [[nodiscard]] QCoro::Task<DavResult<std::optional<QString>>> getProjectId(QString path);
  [[nodiscard]] static std::optional<QString> getOldProjectId(const QString& path);
  [[nodiscard]] QCoro::Task<DavResult<std::optional<QString>>> getNewProjectId(QString path);
  [[nodiscard]] QCoro::Task<DavResult<std::optional<QString>>> getProjectIdSorvik(QString path);
  // The project folder's name of "/<sortie>/<project>/".
  [[nodiscard]] static QString getProjectName(const QString& path);

  // False only when the scanner answers 404 for the record's folder, or no folder path can be
  // made of the record.
  [[nodiscard]] QCoro::Task<bool> isProjectExit(Project project);
  // Moves the record's folder to `newName` in the same sortie, never over an existing folder.
  // Exactly one of the callbacks is called.
  [[nodiscard]] QCoro::Task<> updateProjectName(Project project, QString newName,
                                                std::function<void(const QString&)> onFail,
                                                std::function<void()> onSuccess);
  // Deletes the records' folders with their content. One call at the end: onSuccess with the
  // records whose folders went and the labels that failed, or onFail with every label when
  // none went.
  [[nodiscard]] QCoro::Task<> deleteProjects(
      std::vector<Project> projects, std::function<void(const QStringList&)> onFail,
      std::function<void(const std::vector<Project>&, const QStringList&)> onSuccess);

 private:
  struct DownloadProject {
    QString id;
    QString path;
    QString sortieName;
    FileInfo fileInfo;
  };
  // A folder whose name differs from its record's, with the record's account.
  struct RenameProject {
    DownloadProject found;
    QString userPhone;
  };
  // Why a file tree gave no result.
  enum class TreeStop { cancelled, network, failed, tooLarge };
  struct TreeError {
    TreeStop stop = TreeStop::failed;
    QString detail;
  };
  [[nodiscard]] static TreeError stopped(TreeStop stop, QString detail) {
    return {stop, std::move(detail)};
  }
  using TreeResult = tl::expected<FileListResult, TreeError>;
  // A pass holds the client it started with, whatever init does meanwhile.
  using HelperPtr = std::shared_ptr<WebDavHelper>;
  enum class IdLookup { mayUpload, readOnly };

  [[nodiscard]] HelperPtr helperFor(const std::optional<QString>& ip) const;
  // What one getAll pass reads with, fixed when it starts.
  struct ListingPass {
    HelperPtr helper;
    std::optional<SlamDeviceType> type;
    quint64 generation = 0;
  };
  [[nodiscard]] QCoro::Task<DavResult<void>> readSortie(ListingPass pass, FileInfo sortie);
  [[nodiscard]] QCoro::Task<DavResult<std::optional<QString>>> identify(
      HelperPtr helper, std::optional<SlamDeviceType> type, QString path, IdLookup lookup);
  [[nodiscard]] std::optional<SlamDeviceType> deviceType() const;
  [[nodiscard]] QCoro::Task<DavResult<std::optional<QString>>> newProjectIdOf(HelperPtr helper,
                                                                              QString path);
  [[nodiscard]] QCoro::Task<DavResult<std::optional<QString>>> sorvikProjectIdOf(HelperPtr helper,
                                                                                 QString path,
                                                                                 IdLookup lookup);
  [[nodiscard]] DavResult<QString> writeIdentifierFile(const QString& uuid) const;
  void updateProjects();
  [[nodiscard]] QCoro::Task<DownloadResult> getProjects(HelperPtr helper, quint64 key,
                                                        DownloadScanner device);
  // How much of one project's tree has been listed.
  struct TreeWalk {
    int depth = 0;  // of the folder being listed, the project folder's being 0
    qint64 entries = 0;
  };
  [[nodiscard]] QCoro::Task<TreeResult> getDirectoryFileList(HelperPtr helper, FileInfo folder,
                                                             quint64 key, TreeWalk& walk);
  // Stores the record unless the account holds its projectId already; false then.
  [[nodiscard]] StoreResult<bool> addRecord(const Project& project) const;
  // The failure text of a record whose folder cannot be acted on, or none when the scanner's
  // folder of the record is the record's project.
  [[nodiscard]] QCoro::Task<std::optional<QString>> checkFolder(HelperPtr helper, Project project);
  [[nodiscard]] std::optional<qsizetype> toAddIndex(const QString& id) const;
  void onError();

  ProjectDownloaderDeps deps;
  HelperPtr helper;
  std::optional<DownloadScanner> device;
  quint64 cancelKey = 0;
  int totalCount = 0;
  std::map<QString, Project> localProjects;
  std::map<QString, DownloadProject> allProjects;
  std::vector<DownloadProject> toAdd;  // in the order found
  std::map<QString, RenameProject> toRename;
  // The user of the last init, the getAll passes running, and the lists' generation: a new
  // user or scanner starts a new one, and a pass of an older one adds nothing more.
  QString lastUser;
  int listingPasses = 0;
  quint64 listGeneration = 0;
  DownloadCallbacks callbacks;
};

}  // namespace veyrun

/*
 * Lists a scanner's project folders over WebDAV, compares them with the records the app holds and
 * stores what is new. The expected order is init and setProjects, then getAll, which fills toAdd
 * and toRename, then download, which works those lists off. The public calls are coroutines that
 * share the members between awaits, so a pass copies what it needs at its start and compares
 * counters afterwards: cancelKey for downloads, listGeneration for listings. The folder actions
 * for the project list use the same client and identify a folder before they change it.
 */
#include "common/project/ProjectDownloader.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUuid>

#include "app/AppFolders.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "common/database/ObjectStore.h"
#include "common/project/ProjectHelper.h"
#include "common/project/ScannerProjectId.h"
#include "model/project/ProjectFile.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/controllers/SlamRepository.h"
#include "utils/TimeUtils.h"
#include "utils/log/LogUtils.h"

// The threshold is info, so the qCDebug lines of this category print nothing until a logging rule
// enables them. The LogUtils calls do not pass through this category.
Q_LOGGING_CATEGORY(downloaderLog, "veyrun.projects.downloader", QtInfoMsg)

namespace veyrun {
namespace {

const QString tag = QStringLiteral("ProjectDownloader");
// The same name serves three uses: the text looked for in a folder's listing, the local file
// written before an upload, and the file name on the scanner. Changing it would make folders
// marked earlier look unmarked, and they would be given a second identifier.
const QString descriptionFile = QStringLiteral("Description_File.txt");
const QString taskInfoFile = QStringLiteral("task_info.txt");
const QString oldFirmwareText =
    QStringLiteral("Can't update the name of the project that old firmware generated.");

// The static lives inside a function, so it is built at first use and does not depend on the order
// in which other files' globals are initialised. The pointer is null before the first install and
// after install(nullptr).
std::unique_ptr<ProjectDownloader>& installedDownloader() {
  static std::unique_ptr<ProjectDownloader> downloader;
  return downloader;
}

// A function and not a constant like the texts above, so Messages is asked at each use and not
// while globals are being initialised.
QString projectNotExistsText() {
  return Messages::text(QStringLiteral("projectListProjectNotExists"),
                        QStringLiteral("The project does not exist in the storage."));
}

// Record fields come from the cloud and names from the operator; each becomes one path
// segment of a request, so it must stay one.
std::optional<QString> segmentProblem(const QString& what, const std::optional<QString>& segment) {
  // The result is the complaint, and nullopt means the segment fits. The parameter is optional so
  // that a record's name can be passed as it is; a missing name and an empty one count the same.
  if (!segment || segment->isEmpty()) return QStringLiteral("%1 is empty").arg(what);
  // With ".." as the name, "/SN_7/../" would resolve to the root, and a delete or a move would act
  // there instead of on one project folder.
  if (*segment == "." || *segment == "..") return QStringLiteral("%1 is . or ..").arg(what);
  for (const QChar c : *segment) {
    if (c == '/' || c == '\\' || c.category() == QChar::Other_Control) {
      return QStringLiteral("%1 holds a slash or a control character").arg(what);
    }
  }
  return std::nullopt;
}

// Must return nullopt before folderOf is used for a request. The SN_ prefix is the one readSortie
// demands of a sortie folder, so a record can only point to places a listing would read.
std::optional<QString> folderProblem(const Project& project) {
  if (auto problem = segmentProblem(QStringLiteral("the sortie"), project.sortieId())) {
    return problem;
  }
  if (!project.sortieId().startsWith(QStringLiteral("SN_"))) {
    return QStringLiteral("the sortie does not begin with SN_");
  }
  return segmentProblem(QStringLiteral("the project name"), project.name());
}

// A record without a name gives "/SN_7//", with no project segment, so callers run folderProblem
// first, directly or through checkFolder.
QString folderOf(const Project& project) {
  return '/' + project.sortieId() + '/' + project.name().value_or(QString()) + '/';
}

QString labelOf(const Project& project) {
  return project.name().value_or(project.projectId());
}

}  // namespace

DownloadScanner DownloadScanner::of(const SlamDevice& device) {
  return {.type = device.deviceType(), .sn = device.sn, .ip = device.ip()};
}

// deps is declared before helper in the class and is therefore initialised first, which helperFor
// needs because it reads deps. helper is set from here on, so the other methods use it without a
// null check.
ProjectDownloader::ProjectDownloader(ProjectDownloaderDeps given)
    : deps(std::move(given)), helper(helperFor(std::nullopt)) {
  qCDebug(downloaderLog) << "_client is reset";
}

ProjectDownloader::~ProjectDownloader() = default;

ProjectDownloader& ProjectDownloader::getInstance() {
  if (!installedDownloader()) {
    Global& global = Global::instance();
    install(std::make_unique<ProjectDownloader>(
        ProjectDownloaderDeps{.scanners = SlamRepository::instance(),
                              .webDav = WebDavSettings::fromPreferences(global.prefs()),
                              .store = [] { return ObjectStore::of(Global::instance().realm()); },
                              .userPhone =
                                  [] {
                                    const auto& user = Global::instance().user();
                                    return user ? user->phone : QString();
                                  },
                              .cacheFolder = AppFolders::current().temporary}));
  }
  return *installedDownloader();
}

// Replacing the pointer destroys the previous downloader, so a reference taken from getInstance
// must not be kept across this call. After install(nullptr) the next getInstance builds a fresh
// one.
void ProjectDownloader::install(std::unique_ptr<ProjectDownloader> downloader) {
  installedDownloader() = std::move(downloader);
}

// Makes a new client each time and never alters an existing one. Passes hold the old client by
// shared pointer, so it lives until the last of them ends.
ProjectDownloader::HelperPtr ProjectDownloader::helperFor(const std::optional<QString>& ip) const {
  return std::make_shared<WebDavHelper>(
      deps.scanners, WebDavOptions{.ip = ip, .username = {}, .password = {}}, deps.webDav);
}

void ProjectDownloader::init(std::optional<DownloadScanner> next, const QString& userPhone) {
  const QString operation = QStringLiteral("init");
  // No new cancellation key: the project list calls init on every refresh, and a running pass
  // must still take what it started with. A refresh while getAll runs clears nothing either:
  // the pass is filling these lists.
  const bool refreshDuringListing =
      listingPasses > 0 && userPhone == lastUser && next && device && next->sn == device->sn;
  lastUser = userPhone;
  if (!refreshDuringListing) totalCount = 0;
  // Before the first init there is no device, which counts as the same scanner: with an empty
  // phone there is nothing to forget. With a phone given, the lists are cleared on each init
  // except a refresh during a listing.
  const bool sameScanner = !device || (next && next->sn == device->sn);
  if (!(userPhone.isEmpty() && sameScanner) && !refreshDuringListing) {
    const auto snText = [](const std::optional<DownloadScanner>& scanner) {
      return scanner && scanner->sn ? *scanner->sn : QStringLiteral("null");
    };
    LogUtils::i(tag, operation,
                QStringLiteral("lastUser: , user: %1, lastSn: %2, currentSn: %3")
                    .arg(userPhone, snText(device), snText(next)));
    allProjects.clear();
    toAdd.clear();
    toRename.clear();
    // A getAll pass still running took the old number. It sees the difference after its next
    // identifier lookup, adds nothing more to the cleared lists and ends as cancelled.
    ++listGeneration;
  }
  // A pass that runs keeps its own client; the next one reads the scanner given here.
  if (next && helper->ip() != next->ip) {
    helper = helperFor(next->ip);
  }
  device = std::move(next);
  LogUtils::i(tag, operation, "success");
}

// Replaces the whole map; of two records with one projectId the later stays. toAdd and toRename
// are not sorted again, so call this before getAll, which compares each folder with these records.
void ProjectDownloader::setProjects(const std::vector<Project>& projects) {
  localProjects.clear();
  for (const Project& project : projects)
    localProjects.insert_or_assign(project.projectId(), project);
  LogUtils::i(tag, QStringLiteral("setProjects"),
              QStringLiteral("projects: %1").arg(projects.size()));
}

// A counter instead of a flag, so nothing has to be reset: a download that took key 4 stops once
// it sees 5, while the next one starts with 5 and runs. A request already under way is not
// interrupted, and getAll does not look at this key.
void ProjectDownloader::cancel() {
  ++cancelKey;
  LogUtils::i(tag, QStringLiteral("cancel"), "Cancelled");
}

void ProjectDownloader::onError() {
  cancel();
}

std::optional<SlamDeviceType> ProjectDownloader::deviceType() const {
  return device ? std::optional(device->type) : std::nullopt;
}

QCoro::Task<DownloadResult> ProjectDownloader::getAll() {
  const ListingPass pass{.helper = helper, .type = deviceType(), .generation = listGeneration};
  ++listingPasses;
  // Runs on every way out, the early returns included. A count left above zero would make init
  // treat each later refresh as one during a listing and keep stale lists.
  const auto passEnds = qScopeGuard([this] { --listingPasses; });
  QElapsedTimer took;
  took.start();
  qCDebug(downloaderLog).noquote()
      << "[getAllProjectCount]: 开始获取项目" << QDateTime::currentDateTime().toString(Qt::ISODate);
  const auto root = co_await pass.helper->client().ls(QStringLiteral("/"));
  if (!root) {
    LogUtils::e(tag, QStringLiteral("getAll"), QStringLiteral("/: ") + root.error().detail);
    co_return failure(DownloadCode::listing, root.error().detail);
  }
  qCDebug(downloaderLog).noquote() << "[getAllProjectCount]: " << root->size();
  LogUtils::i(tag, QStringLiteral("getAll"),
              QStringLiteral("local all: %1, toAdd: %2").arg(allProjects.size()).arg(toAdd.size()));
  for (const FileInfo& entry : *root) {
    // A sortie that cannot be listed is logged and the loop goes on, so getAll can succeed with
    // some sorties missing from the lists.
    const auto read = co_await readSortie(pass, entry);
    if (!read) {
      LogUtils::e(
          tag, QStringLiteral("getAll"),
          QStringLiteral("读取") + entry.path + QStringLiteral("失败， ") + read.error().detail);
    }
  }
  if (pass.generation != listGeneration) {
    co_return failure(DownloadCode::cancelled, QStringLiteral("another user or scanner"));
  }
  qCDebug(downloaderLog).noquote()
      << "[getAllProjectCount]: 获取项目成功" << took.elapsed() << "ms";
  // The lists are not emptied when a pass starts, so the count covers everything in them: 3
  // projects to add and 1 to rename give 4. It is set only here, after the generation check, so a
  // pass made obsolete by init leaves the count alone.
  totalCount = int(toAdd.size() + toRename.size());
  qCDebug(downloaderLog).noquote() << "[getAllProjectCount]: 获取项目成功，共计" << totalCount;
  LogUtils::i(tag, QStringLiteral("getAll"), QStringLiteral("total: %1").arg(totalCount));
  co_return DownloadResult();
}

QCoro::Task<DavResult<void>> ProjectDownloader::readSortie(ListingPass pass, FileInfo sortie) {
  const QString name = sortie.name();
  // Files and folders without the prefix are no sorties; they return success so that getAll logs
  // no error for them.
  if (!sortie.isDirectory() || !name.startsWith(QStringLiteral("SN_"))) co_return DavResult<void>();
  LogUtils::i(tag, QStringLiteral("readSortie"), QStringLiteral("正在读取架次") + name + "...");
  const auto listed = co_await pass.helper->client().ls(sortie.path);
  if (!listed) co_return tl::unexpected(listed.error());
  for (const FileInfo& folder : *listed) {
    if (!folder.isDirectory()) continue;
    // A second-generation folder without an identifier file gets one uploaded here, so listing a
    // scanner can write to it.
    const auto found = co_await identify(pass.helper, pass.type, folder.path, IdLookup::mayUpload);
    // The lists now belong to another user or scanner.
    if (pass.generation != listGeneration) co_return DavResult<void>();
    if (!found) {
      // One unreadable folder must not hide the sortie's other projects.
      LogUtils::e(
          tag, QStringLiteral("readSortie"),
          QStringLiteral("读取") + folder.path + QStringLiteral("失败， ") + found.error().detail);
      continue;
    }
    // No identifier means the folder cannot be matched to a record, so it is neither added nor
    // renamed.
    if (!*found) continue;
    const QString& id = **found;
    LogUtils::i(tag, QStringLiteral("readSortie"), QStringLiteral("读取工程, ") + id + ' ');
    DownloadProject project{.id = id, .path = folder.path, .sortieName = name, .fileInfo = folder};
    // Keyed by folder name, so folders of the same name in two sorties share one entry. toAdd and
    // toRename go by project identifier instead.
    allProjects.insert_or_assign(folder.name(), project);
    const auto local = localProjects.find(id);
    if (local == localProjects.end()) {
      if (const auto at = toAddIndex(id)) {
        // A repeated getAll, or a second folder with the same identifier, replaces the entry in
        // place. Each identifier thus appears once in toAdd and keeps its position.
        toAdd[size_t(*at)] = project;
      } else {
        toAdd.push_back(project);
      }
      continue;
    }
    const QString localName = local->second.name().value_or(QString());
    qCDebug(downloaderLog).noquote() << "_readSortie::" + folder.name() + "," + localName;
    // A record without a name compares as an empty text, so it is also entered for renaming and
    // takes the folder's name.
    if (folder.name() != localName) {
      toRename.insert_or_assign(local->second.projectId(),
                                RenameProject{project, local->second.userPhone()});
    }
  }
  co_return DavResult<void>();
}

QCoro::Task<DavResult<std::optional<QString>>> ProjectDownloader::identify(
    HelperPtr pass, std::optional<SlamDeviceType> type, QString path, IdLookup lookup) {
  if (type == SlamDeviceType::pellar) {
    const auto fromFile = co_await newProjectIdOf(pass, path);
    // An error is passed on at once; only a folder read without finding an identifier falls
    // through to the one taken from its path. Falling back after an error could give a project the
    // wrong identifier during a short network fault.
    if (!fromFile || *fromFile) co_return fromFile;
    co_return getOldProjectId(path);
  }
  if (type == SlamDeviceType::quillon || type == SlamDeviceType::tormund ||
      type == SlamDeviceType::sorvik) {
    auto found = co_await sorvikProjectIdOf(pass, path, lookup);
    co_return found;
  }
  // Reached without a scanner or with a type not named above: the folder has no identifier, and
  // getAll passes it by.
  co_return std::optional<QString>();
}

QCoro::Task<DavResult<std::optional<QString>>> ProjectDownloader::getProjectId(QString path) {
  const auto fromFile = co_await newProjectIdOf(helper, path);
  if (!fromFile || *fromFile) co_return fromFile;
  co_return getOldProjectId(path);
}

std::optional<QString> ProjectDownloader::getOldProjectId(const QString& path) {
  return firstProjectId(path);
}

QCoro::Task<DavResult<std::optional<QString>>> ProjectDownloader::getNewProjectId(QString path) {
  // Not a coroutine itself: helper is copied into the parameter of the called one before that
  // suspends, so a later init cannot change the client under it.
  return newProjectIdOf(helper, std::move(path));
}

QCoro::Task<DavResult<std::optional<QString>>> ProjectDownloader::getProjectIdSorvik(QString path) {
  return sorvikProjectIdOf(helper, std::move(path), IdLookup::mayUpload);
}

QCoro::Task<DavResult<std::optional<QString>>> ProjectDownloader::newProjectIdOf(HelperPtr pass,
                                                                                 QString path) {
  const auto listed = co_await pass->client().ls(path);
  if (!listed) co_return tl::unexpected(listed.error());
  for (const FileInfo& entry : *listed) {
    // A match anywhere in the name is enough, and the first such entry decides, even if its text
    // holds no identifier.
    if (!entry.name().contains(taskInfoFile)) continue;
    const auto text = co_await pass->client().downloadToBinaryString(entry.path);
    if (!text) co_return tl::unexpected(text.error());
    co_return firstProjectId(*text);
  }
  co_return std::optional<QString>();
}

QCoro::Task<DavResult<std::optional<QString>>> ProjectDownloader::sorvikProjectIdOf(
    HelperPtr pass, QString path, IdLookup lookup) {
  const auto listed = co_await pass->client().ls(path);
  if (!listed) co_return tl::unexpected(listed.error());
  // An empty folder is reported as having no identifier and gets none uploaded, so an empty folder
  // never becomes a project.
  if (listed->empty()) co_return std::optional<QString>();
  for (const FileInfo& entry : *listed) {
    if (!entry.name().contains(descriptionFile)) continue;
    const auto text = co_await pass->client().downloadToBinaryString(entry.path);
    if (!text) co_return tl::unexpected(text.error());
    // A description file without an identifier gives none and ends the lookup. The upload below is
    // reached only if no entry has that name, so an existing file is not overwritten.
    co_return firstProjectId(*text);
  }
  if (lookup == IdLookup::readOnly) co_return std::optional<QString>();
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
  // Each folder uses the same local file, so the upload must finish before the next identifier is
  // written. The callers keep to this by awaiting one folder after the other.
  const auto local = writeIdentifierFile(uuid);
  if (!local) co_return tl::unexpected(local.error());
  const auto uploaded = co_await pass->client().uploadFile(*local, path + '/' + descriptionFile);
  if (!uploaded) co_return tl::unexpected(uploaded.error());
  co_return std::optional<QString>(uuid);
}

DavResult<QString> ProjectDownloader::writeIdentifierFile(const QString& uuid) const {
  const QString local = QDir(deps.cacheFolder).filePath(descriptionFile);
  QDir().mkpath(deps.cacheFolder);
  QSaveFile file(local);
  // A UUID is plain ASCII, so its 36 characters are 36 bytes and the two sizes can be compared; a
  // short write counts as failure. QSaveFile replaces the target only in commit, so a failed write
  // leaves no half-written identifier to upload.
  if (!file.open(QIODevice::WriteOnly) || file.write(uuid.toUtf8()) != uuid.size() ||
      !file.commit()) {
    return failure(DavError{DavErrorKind::file, 0},
                   QStringLiteral("cannot write %1: %2").arg(local, file.errorString()));
  }
  return local;
}

// "/SN_7/hall/" splits into an empty text, "SN_7", "hall" and an empty text, so index 2 is the
// project. "/SN_7" has only two parts and gives an empty name.
QString ProjectDownloader::getProjectName(const QString& path) {
  const QStringList parts = path.split('/');
  return parts.size() > 2 ? parts[2] : QString();
}

void ProjectDownloader::updateProjects() {
  const std::shared_ptr<ObjectStore> store = deps.store();
  // Without an open store the renames are left out silently and download goes on to its listing.
  if (!store) return;
  for (const auto& entry : toRename) {
    // Named copies: clang 14 lets no lambda capture a structured binding.
    const QString& projectId = entry.first;
    const auto& rename = entry.second;
    const QString newName = getProjectName(rename.found.path);
    // Each record has its own write, so one that fails is logged and the others still get their
    // names.
    const auto written = store->write([&](StoreWriter& writer) -> StoreResult<void> {
      // One record per project and account: another account's record of it keeps its name.
      auto found = writer.reader().query<Project>(
          {StoreFilter{QStringLiteral("projectId"), FilterOp::equal, projectId},
           StoreFilter{QStringLiteral("userPhone"), FilterOp::equal, rename.userPhone}});
      if (!found) return tl::unexpected(found.error());
      // The account no longer has the record, which is no error: there is nothing to rename.
      if (found->empty()) return {};
      Project renamed = found->front();
      renamed.setName(newName);
      return writer.put(renamed);
    });
    if (!written) {
      LogUtils::e(tag, QStringLiteral("updateProjects"),
                  projectId + QStringLiteral(": ") + written.error().detail);
    }
  }
}

QCoro::Task<DownloadResult> ProjectDownloader::download() {
  // Ends as a success and calls none of the callbacks.
  if (!device || !device->sn || device->sn->isEmpty()) co_return DownloadResult();
  // These four copies are taken before the first co_await. From there on init, cancel or
  // setCallbacks may run, and the pass must keep its own client, scanner and key.
  const HelperPtr pass = helper;
  const DownloadScanner scanner = *device;
  const quint64 key = cancelKey;
  const DownloadCallbacks report = callbacks;
  // Comes before any request, so the new names are stored even if the scanner cannot be reached
  // now.
  updateProjects();
  const auto fail = [&](Error<DownloadCode> error) -> DownloadResult {
    LogUtils::e(tag, QStringLiteral("download"), QStringLiteral("Fail ") + error.detail);
    if (error.code != DownloadCode::cancelled && report.onFailure) report.onFailure(error.detail);
    return tl::unexpected(std::move(error));
  };
  // The entries go only to the callback; the projects come from toAdd. The listing also ends the
  // pass early when the scanner does not answer.
  const auto root = co_await pass->client().ls(QStringLiteral("/"));
  if (!root) co_return fail({DownloadCode::listing, root.error().detail});
  if (report.onGetSorties) report.onGetSorties(*root);
  LogUtils::i(tag, QStringLiteral("getProjects"), QStringLiteral("Start: %1 ").arg(toAdd.size()));
  const DownloadResult taken = co_await getProjects(pass, key, scanner);
  if (!taken) co_return fail(taken.error());
  LogUtils::i(tag, QStringLiteral("getProjects"), QStringLiteral("Success, %1 ").arg(toAdd.size()));
  co_return DownloadResult();
}

QCoro::Task<DownloadResult> ProjectDownloader::getProjects(HelperPtr pass, quint64 key,
                                                           DownloadScanner scanner) {
  // The pass works on what getAll found when it started: init and setProjects meanwhile only
  // change what the next pass sees.
  const std::vector<DownloadProject> entries = toAdd;
  const std::map<QString, Project> known = localProjects;
  const int passTotal = totalCount;
  const QString phone = deps.userPhone ? deps.userPhone() : QString();
  const DownloadCallbacks report = callbacks;
  int current = 0;
  int stored = 0;
  // Looks the entry up by identifier each time, because init or getAll may have changed toAdd
  // since the copy was made. An identifier no longer there is ignored.
  const auto leaveToAdd = [this](const QString& id) {
    if (const auto at = toAddIndex(id)) toAdd.erase(toAdd.begin() + *at);
  };
  for (const DownloadProject& entry : entries) {
    if (key != cancelKey) co_return failure(DownloadCode::cancelled, QStringLiteral("cancelled"));
    ++current;
    if (report.onProgress) report.onProgress(entry.sortieName, passTotal, current);
    // setProjects may have brought this record in after getAll listed the folder. It leaves toAdd
    // but does not count as stored.
    if (known.contains(entry.id)) {
      leaveToAdd(entry.id);
      continue;
    }
    const std::optional<QString> time =
        TimeUtils::getTimeFromString(entry.fileInfo.modificationTime);
    // A project skipped here, or below for a failed tree or a failed store write, stays in toAdd.
    // needsUpdate therefore remains true and the next download tries it again.
    if (!time) {
      LogUtils::e(tag, QStringLiteral("getProjects"),
                  entry.path + QStringLiteral(": no modification time"));
      continue;
    }
    Project project(0, entry.id, entry.sortieName, scanner.sn.value_or(QString()), *time, phone,
                    getProjectName(entry.path), *time);
    TreeWalk walk;
    const TreeResult tree = co_await getDirectoryFileList(pass, entry.fileInfo, key, walk);
    if (!tree) {
      // These three kinds of stop end the whole pass, while a plain failure costs only this
      // project. Projects stored before the stop keep their records.
      if (tree.error().stop == TreeStop::cancelled) {
        co_return failure(DownloadCode::cancelled, QStringLiteral("cancelled"));
      }
      if (tree.error().stop == TreeStop::network) {
        co_return failure(DownloadCode::network, tree.error().detail);
      }
      if (tree.error().stop == TreeStop::tooLarge) {
        co_return failure(DownloadCode::tooLarge, tree.error().detail);
      }
      LogUtils::e(tag, QStringLiteral("getProjects"), entry.path + ": " + tree.error().detail);
      continue;
    }
    project.setSize(tree->size);
    project.setFileNum(tree->fileNum);
    project.setFileList(
        QString::fromUtf8(QJsonDocument(tree->fileList).toJson(QJsonDocument::Compact)));
    const StoreResult<bool> added = addRecord(project);
    if (!added) {
      LogUtils::e(tag, QStringLiteral("getProjects"), entry.path + ": " + added.error().detail);
      continue;
    }
    // Only after the store has answered, so a failed write does not lose the entry. A record the
    // account already had also leaves toAdd, but is not counted in stored.
    leaveToAdd(entry.id);
    if (*added) ++stored;
  }
  if (report.onSuccess) {
    qCDebug(downloaderLog) << "onSuccess is called";
    report.onSuccess(stored);
  }
  co_return DownloadResult();
}

// The query and the insertion share one write, so no other writer can add the same project between
// them.
StoreResult<bool> ProjectDownloader::addRecord(const Project& project) const {
  const std::shared_ptr<ObjectStore> store = deps.store();
  if (!store) return failure(StoreCode::unavailable, QStringLiteral("no project store"));
  bool added = false;
  const auto written = store->write([&](StoreWriter& writer) -> StoreResult<void> {
    // A project deleted in the app is still known: its record stays, marked deleted.
    auto held = writer.reader().query<Project>(
        {StoreFilter{QStringLiteral("projectId"), FilterOp::equal, project.projectId()},
         StoreFilter{QStringLiteral("userPhone"), FilterOp::equal, project.userPhone()}});
    if (!held) return tl::unexpected(held.error());
    if (!held->empty()) return {};
    auto id = ProjectHelper::incrementalId(writer, project);
    if (!id) return tl::unexpected(id.error());
    qCDebug(downloaderLog).noquote()
        << "[projectId get]: " + project.projectId() + " has the uuid: " + QString::number(*id);
    // Reaches the caller only if the whole write succeeds; otherwise the error is returned and
    // this flag is dropped.
    added = true;
    return {};
  });
  if (!written) return tl::unexpected(written.error());
  return added;
}

QCoro::Task<ProjectDownloader::TreeResult> ProjectDownloader::getDirectoryFileList(HelperPtr pass,
                                                                                   FileInfo folder,
                                                                                   quint64 key,
                                                                                   TreeWalk& walk) {
  // Lists one folder and calls itself for each subfolder, adding up sizes and file counts on the
  // way back. walk is a reference into the frame of getProjects, which stays alive because it
  // awaits this call; all levels share it, so the limits hold for the project as a whole.
  if (!folder.isDirectory())
    co_return tl::unexpected(stopped(TreeStop::failed, QStringLiteral("no folder")));
  qCDebug(downloaderLog).noquote() << "[_getProjectFileList] is called, project: " + folder.name();
  const auto listed = co_await pass->client().ls(folder.path);
  if (!listed) {
    if (listed.error().code.kind == DavErrorKind::network) {
      // Changes cancelKey, so other work holding the old key stops too. The network stop is
      // returned through all levels, and getProjects reports it as a network failure and not as a
      // cancel.
      onError();
      co_return tl::unexpected(stopped(TreeStop::network, listed.error().detail));
    }
    // A folder that cannot be listed would leave a tree that looks whole but is not.
    co_return tl::unexpected(stopped(TreeStop::failed, folder.path + ": " + listed.error().detail));
  }
  // A tree that never ends (a folder that always holds one more) stops the pass here.
  walk.entries += qint64(listed->size());
  if (walk.entries > ProjectTreeLimits::maxEntries) {
    co_return tl::unexpected(
        stopped(TreeStop::tooLarge, folder.path + QStringLiteral(": the project holds more than "
                                                                 "%1 files and folders")
                                                      .arg(ProjectTreeLimits::maxEntries)));
  }
  FileListResult result;
  for (const FileInfo& entry : *listed) {
    if (key != cancelKey) co_return tl::unexpected(stopped(TreeStop::cancelled, QString()));
    if (entry.path.size() > ProjectTreeLimits::maxPathLength) {
      co_return tl::unexpected(stopped(
          TreeStop::tooLarge, entry.path.left(200) + QStringLiteral("…: a path longer than %1 "
                                                                    "characters")
                                                         .arg(ProjectTreeLimits::maxPathLength)));
    }
    const std::optional<QString> time = TimeUtils::getTimeFromString(entry.modificationTime);
    if (!time) {
      // One entry without a readable time fails the whole tree, so the project is skipped and not
      // stored with a gap.
      co_return tl::unexpected(stopped(TreeStop::failed, entry.path + ": no modification time"));
    }
    bool isNumber = false;
    qint64 size = entry.size.toLongLong(&isNumber);
    // An entry whose size is no number adds 0 bytes but still counts as a file.
    if (!isNumber) size = 0;
    qint64 files = 1;
    ProjectFile file{.fileName = entry.name(),
                     .fileSize = {},
                     .fileCreatedAt = *time,
                     .fileUpdatedAt = *time,
                     .isDirectory = entry.isDirectory(),
                     .fileList = std::nullopt};
    if (entry.isDirectory()) {
      // Checked before the subfolder is listed. From the project folder at depth 0, folders down
      // to depth 32 are read, and one at 33 ends the walk.
      if (walk.depth + 1 > ProjectTreeLimits::maxDepth) {
        co_return tl::unexpected(stopped(
            TreeStop::tooLarge, entry.path + QStringLiteral(": folders deeper than %1 levels")
                                                 .arg(ProjectTreeLimits::maxDepth)));
      }
      ++walk.depth;
      const TreeResult inner = co_await getDirectoryFileList(pass, entry, key, walk);
      // Comes before the error check, so depth is restored whichever way the inner call ended.
      --walk.depth;
      if (!inner) co_return inner;
      // A folder takes the sums of its content in place of its own listed size and counts no file
      // itself. Two files of 100 and 50 bytes beside a folder holding one of 30 give size 180 and
      // fileNum 3; an empty folder adds 0 to both.
      size = inner->size;
      files = inner->fileNum;
      file.fileList = inner->fileList;
    }
    file.fileSize = QString::number(size);
    result.fileList.append(file.toMap());
    result.size += size;
    result.fileNum += files;
  }
  co_return result;
}

// Gives a position and not a pointer, since changes to the vector would invalidate either; use it
// before toAdd changes again.
std::optional<qsizetype> ProjectDownloader::toAddIndex(const QString& id) const {
  for (size_t i = 0; i < toAdd.size(); ++i) {
    if (toAdd[i].id == id) return qsizetype(i);
  }
  return std::nullopt;
}

QCoro::Task<bool> ProjectDownloader::isProjectExit(Project project) {
  if (folderProblem(project)) co_return false;
  const auto listed = co_await helper->client().ls(folderOf(project));
  // Only a 404 proves that the folder is gone. A timeout or another error answers true, so an
  // unreachable scanner does not make projects look deleted.
  co_return listed ||
      !(listed.error().code.kind == DavErrorKind::response && listed.error().code.status == 404);
}

// Nullopt means the folder exists and bears the record's identifier. updateProjectName and
// deleteProjects call this first, so a folder that merely shares the record's name is neither
// moved nor deleted.
QCoro::Task<std::optional<QString>> ProjectDownloader::checkFolder(HelperPtr pass,
                                                                   Project project) {
  if (auto problem = folderProblem(project)) co_return problem;
  const auto listed = co_await pass->client().ls(folderOf(project));
  // Other errors are not handled here: the lookup below asks again and returns its own error text
  // if it fails too.
  if (!listed && listed.error().code.kind == DavErrorKind::response &&
      listed.error().code.status == 404) {
    co_return projectNotExistsText();
  }
  // Only reads: an identifier uploaded here would belong to no record.
  const auto found = co_await identify(pass, deviceType(), folderOf(project), IdLookup::readOnly);
  if (!found) co_return found.error().detail;
  if (!*found) co_return oldFirmwareText;
  // The cloud may have given the record a name another project's folder bears.
  if (**found != project.projectId()) co_return projectNotExistsText();
  co_return std::nullopt;
}

QCoro::Task<> ProjectDownloader::updateProjectName(Project project, QString newName,
                                                   std::function<void(const QString&)> onFail,
                                                   std::function<void()> onSuccess) {
  // Checked before any request, because a name such as "a/b" would move the folder to a different
  // level.
  if (auto problem = segmentProblem(QStringLiteral("the new name"), newName)) {
    onFail(*problem);
    co_return;
  }
  const HelperPtr pass = helper;
  const std::optional<QString> refused = co_await checkFolder(pass, project);
  if (refused) {
    onFail(*refused);
    co_return;
  }
  // Changes the scanner only: "/SN_7/hall/" becomes "/SN_7/atrium/". The stored record is not
  // written here.
  const auto moved = co_await pass->client().rename(folderOf(project),
                                                    '/' + project.sortieId() + '/' + newName + '/');
  if (!moved) {
    onFail(moved.error().detail);
    co_return;
  }
  onSuccess();
}

QCoro::Task<> ProjectDownloader::deleteProjects(
    std::vector<Project> projects, std::function<void(const QStringList&)> onFail,
    std::function<void(const std::vector<Project>&, const QStringList&)> onSuccess) {
  // One client for the whole batch, so an init between two deletions cannot send the rest to
  // another scanner.
  const HelperPtr pass = helper;
  std::vector<Project> deleted;
  QStringList failed;
  for (const Project& project : projects) {
    const std::optional<QString> refused = co_await checkFolder(pass, project);
    if (refused) {
      LogUtils::e(tag, QStringLiteral("deleteProjects"), labelOf(project) + ": " + *refused);
      failed.append(labelOf(project));
      continue;
    }
    const auto removed = co_await pass->client().remove(folderOf(project));
    if (!removed) {
      LogUtils::e(tag, QStringLiteral("deleteProjects"),
                  labelOf(project) + ": " + removed.error().detail);
      failed.append(labelOf(project));
      continue;
    }
    deleted.push_back(project);
  }
  // A partial result counts as success and carries the failed labels along. An empty input deletes
  // nothing and therefore ends in onFail with an empty list.
  if (!deleted.empty()) {
    onSuccess(deleted, failed);
  } else {
    onFail(failed);
  }
}

}  // namespace veyrun

/*
 * Runs the two-way sync as coroutines on one instance, in the order init, fetch, startUploading.
 * fetch gathers pages in carried.remote and merges them into the store; the merge settles the
 * queue carried.toUpload and sets the totals that the upload steps count down. Renames and
 * deletions travel apart from whole records, as operations in a preference guarded by pendingLock,
 * and go out before them. Other work can run during a co_await, so fetch and uploadProjects
 * remember the phone they began with and compare it afterwards. A cancel acts through a flag
 * between steps and a token inside a list request.
 */
#include "common/project/ProjectSyncHelper.h"

#include <algorithm>
#include <set>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "api/ApiAirport.h"
#include "app/Global.h"
#include "app/Preferences.h"
#include "common/database/ObjectStore.h"
#include "common/project/CloudProjectPage.h"
#include "common/project/ProjectHelper.h"
#include "model/project/ProjectExt.h"
#include "utils/Detached.h"
#include "utils/TimeUtils.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString syncTag = QStringLiteral("ProjectSyncHelper");
// The value under this key is one JSON object, with a phone as the key and that user's array of
// operations as the value.
const QString pendingKey = QStringLiteral("unSyncProjectList");
const QString mergeCancelled = QStringLiteral("合并已取消");

std::unique_ptr<ProjectSyncHelper>& installedSyncHelper() {
  static std::unique_ptr<ProjectSyncHelper> helper;
  return helper;
}

SyncResult failed(SyncCode code, QString detail) {
  return failure(code, std::move(detail));
}

// The operations that are kept stay in their order, which matters to onlyLocalUpdate: it looks at
// the first one of a project.
void dropWhere(std::vector<ProjectSyncOperation>& operations,
               const std::function<bool(const ProjectSyncOperation&)>& drop) {
  operations.erase(std::remove_if(operations.begin(), operations.end(), drop), operations.end());
}

}  // namespace

ProjectSyncCloud ProjectSyncCloud::airport() {
  return {.list = [](int page, CancelToken token) -> QCoro::Task<api::ResultData> {
            return api::AirportApi::getSlamProjectList(page, std::move(token));
          },
          .save = [](QByteArray projectList) -> QCoro::Task<api::ResultData> {
            return api::AirportApi::uploadSlamProjectList(api::JsonText{std::move(projectList)});
          },
          .remove = [](QStringList projectIds) -> QCoro::Task<api::ResultData> {
            return api::AirportApi::deleteSlamProjectList(std::move(projectIds));
          }};
}

void ProjectSyncHelper::ProjectMap::put(const Project& project) {
  // The test has to come before the insert below; after it the id would already be known and would
  // never enter order.
  if (!byId.contains(project.projectId())) order.push_back(project.projectId());
  byId.insert_or_assign(project.projectId(), project);
}

void ProjectSyncHelper::ProjectMap::remove(const QString& projectId) {
  // Both containers hold the same ids, so this return also guards the erase below: for an unknown
  // id std::find gives end(), which must not be erased.
  if (byId.erase(projectId) == 0) return;
  order.erase(std::find(order.begin(), order.end(), projectId));
}

// The pointer leads into the map. It holds until that entry is removed or the map is cleared; a
// put of the same id changes the project behind it.
const Project* ProjectSyncHelper::ProjectMap::find(const QString& projectId) const {
  const auto found = byId.find(projectId);
  return found == byId.end() ? nullptr : &found->second;
}

void ProjectSyncHelper::ProjectMap::clear() {
  order.clear();
  byId.clear();
}

ProjectSyncHelper::ProjectSyncHelper(ProjectSyncDeps deps) : deps(std::move(deps)) {
  // phone() reads the member deps. In this body the bare name deps would mean the parameter, which
  // has been moved from.
  carried.phone = phone();
}

ProjectSyncHelper::~ProjectSyncHelper() = default;

ProjectSyncHelper& ProjectSyncHelper::getInstance() {
  // The functions handed over ask Global at each call instead of keeping what it held at this
  // moment, so a store opened later or a change of user is seen without a new instance.
  if (!installedSyncHelper()) {
    install(std::make_unique<ProjectSyncHelper>(
        ProjectSyncDeps{.cloud = ProjectSyncCloud::airport(),
                        .store = [] { return ObjectStore::of(Global::instance().realm()); },
                        .prefs = []() -> Preferences& { return Global::instance().prefs(); },
                        .userPhone = []() -> std::optional<QString> {
                          const auto& user = Global::instance().user();
                          if (!user) return std::nullopt;
                          return user->phone;
                        },
                        .now = [] { return QDateTime::currentDateTimeUtc(); }}));
  }
  return *installedSyncHelper();
}

// Replacing the helper destroys the former one, so references from getInstance end here. After
// install(nullptr) the next getInstance builds a new instance.
void ProjectSyncHelper::install(std::unique_ptr<ProjectSyncHelper> helper) {
  installedSyncHelper() = std::move(helper);
}

// No user becomes an empty string, so being signed out compares as an account of its own in
// adoptUser. Code that must tell the two apart asks deps.userPhone() itself.
QString ProjectSyncHelper::phone() const {
  return deps.userPhone().value_or(QString());
}

void ProjectSyncHelper::adoptUser() {
  const QString current = phone();
  if (carried.phone == current) return;
  carried = Carried{};
  carried.phone = current;
}

// nextPage and the pages already read are left alone, so a run after a cancel goes on where the
// last one stopped. The new token replaces one that may have been cancelled.
void ProjectSyncHelper::init() {
  adoptUser();
  cancelled = false;
  cancelToken = CancelToken();
}

void ProjectSyncHelper::cancel() {
  // The flag is set before the token is cancelled, so whatever resumes because of the token
  // already sees it. Steps that find the flag set call this again, so it can run several times for
  // one cancel.
  cancelled = true;
  cancelToken.cancel(QStringLiteral("中止"));
  LogUtils::i(syncTag, QStringLiteral("cancel"), QStringLiteral("请求取消"));
}

void ProjectSyncHelper::setProgressListener(std::function<void(int, int)> listener) {
  progressListener = std::move(listener);
}

QCoro::Task<> ProjectSyncHelper::setUnUploadProjects(std::vector<Project> projects) {
  adoptUser();
  const QString owner = carried.phone;
  for (const Project& project : projects) {
    if (project.userPhone() != owner || carried.toUpload.find(project.projectId())) continue;
    carried.toUpload.put(project);
  }
  // Nothing is awaited here; this statement is what makes the function a coroutine.
  co_return;
}

// --- Pending operations -------------------------------------------------------------------

std::vector<ProjectSyncOperation> ProjectSyncHelper::loadPending() const {
  std::vector<ProjectSyncOperation> operations;
  const auto user = deps.userPhone();
  if (!user) return operations;
  // A missing preference or text that is not JSON gives an empty object, and a phone without an
  // entry gives an empty array, so each of these reads as no pending operations.
  const QJsonObject all =
      QJsonDocument::fromJson(deps.prefs().text(pendingKey).value_or(QString()).toUtf8()).object();
  for (const QJsonValue& entry : all.value(*user).toArray()) {
    auto operation = ProjectSyncOperation::fromJson(entry.toObject());
    // An entry that does not read is left out of the result. As changes save the list they loaded,
    // the next one also removes it from the preference.
    if (!operation) {
      LogUtils::e(syncTag, QStringLiteral("loadPending"),
                  QStringLiteral("丢弃无效的待同步操作: ") + operation.error().detail);
      continue;
    }
    operations.push_back(std::move(*operation));
  }
  return operations;
}

std::vector<ProjectSyncOperation> ProjectSyncHelper::pendingOperations() const {
  return loadPending();
}

// Replaces the user's whole array, so operations must be the complete list as loaded and changed
// under pendingLock, not just the new entries. With nobody signed in there is no key to store it
// under and nothing is written.
void ProjectSyncHelper::savePending(const std::vector<ProjectSyncOperation>& operations) {
  const auto user = deps.userPhone();
  if (!user) return;
  // Other accounts' lists stay: their deletions still have to reach the cloud.
  Preferences& prefs = deps.prefs();
  QJsonObject all =
      QJsonDocument::fromJson(prefs.text(pendingKey).value_or(QString()).toUtf8()).object();
  QJsonArray list;
  for (const auto& operation : operations) list.append(operation.toMap());
  all.insert(*user, list);
  prefs.setText(pendingKey, QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
  if (!prefs.sync()) {
    LogUtils::e(syncTag, QStringLiteral("savePending"), QStringLiteral("保存待同步操作失败"));
  }
}

QCoro::Task<> ProjectSyncHelper::changePending(
    std::function<void(std::vector<ProjectSyncOperation>&)> change) {
  const AsyncMutex::Guard guard = co_await pendingLock.lock();
  std::vector<ProjectSyncOperation> operations = loadPending();
  change(operations);
  savePending(operations);
}

QCoro::Task<> ProjectSyncHelper::setLocalOperation(std::vector<ProjectSyncOperation> operations) {
  const std::function<void(std::vector<ProjectSyncOperation>&)> change =
      [&operations](std::vector<ProjectSyncOperation>& pending) {
        std::set<QString> ids;
        for (const auto& operation : operations) ids.insert(operation.projectId);
        // Old operations go before the new ones are appended: with a rename of A and a deletion of
        // B pending, a new deletion of A leaves the deletion of B, then that of A. Two new
        // operations for one project both stay.
        dropWhere(pending,
                  [&ids](const ProjectSyncOperation& op) { return ids.contains(op.projectId); });
        pending.insert(pending.end(), operations.begin(), operations.end());
      };
  // Both calls take pendingLock, so they have to follow each other and cannot be nested; the first
  // has released it when it ends.
  co_await changePending(change);
  co_await uploadUpdateProjects();
}

// --- Fetch and merge ------------------------------------------------------------------------

QCoro::Task<SyncResult> ProjectSyncHelper::fetch() {
  adoptUser();
  const QString owner = carried.phone;
  for (;;) {
    // Only page 1 starts a fresh list. After a cancel while page 3 was out, nextPage is still 3
    // and pages 1 and 2 are kept. A page that was read leaves nextPage at 2 or more, so the list
    // is not cleared halfway through.
    if (carried.nextPage == 1) {
      carried.remote.clear();
      carried.pagesRead = 0;
    }
    if (cancelled) {
      cancel();
      co_return SyncResult{};
    }
    const auto page = co_await fetchPage();
    if (!page) co_return tl::unexpected(page.error());
    // A cancelled page keeps the page due and what was read for the next run.
    if (*page == PageEnd::cancelled) co_return SyncResult{};
    if (*page == PageEnd::last) break;
  }
  // The pages were read for owner, and merging them under another phone would mix two accounts'
  // records. adoptUser resets what was carried at its next call.
  if (phone() != owner) {
    co_return failed(SyncCode::noUser, QStringLiteral("the user changed during the fetch"));
  }
  // A list shorter than the announced total is only logged, with at most five ids; the merge goes
  // ahead with what was read.
  if (carried.remote.size() < carried.remoteTotal) {
    QStringList ids;
    for (const QString& id : carried.remote.keys()) {
      if (ids.size() == 5) break;
      ids << id;
    }
    LogUtils::i(syncTag, QStringLiteral("fetch"),
                QStringLiteral("云端列表不完整: %1/%2, %3")
                    .arg(carried.remote.size())
                    .arg(carried.remoteTotal)
                    .arg(ids.join(QLatin1Char(','))));
  }
  // Reset before the merge, so that the next fetch reads from page 1 even when this merge fails.
  carried.nextPage = 1;
  const SyncResult merged = co_await merge();
  if (!merged) {
    LogUtils::e(syncTag, QStringLiteral("fetch"),
                QStringLiteral("合并远程修改失败, ") + merged.error().detail);
  }
  co_return SyncResult{};
}

QCoro::Task<Result<ProjectSyncHelper::PageEnd, SyncCode>> ProjectSyncHelper::fetchPage() {
  const int requested = carried.nextPage;
  const api::ResultData result = co_await deps.cloud.list(requested, cancelToken);
  if (!result.isSuccess) {
    if (result.code == 101) co_return PageEnd::cancelled;
    co_return failure(SyncCode::refused, QStringLiteral("page %1 failed with %2: %3")
                                             .arg(requested)
                                             .arg(result.code)
                                             .arg(result.message.value_or(QString())));
  }
  const auto page =
      CloudProjectPage::read(result.data, carried.phone, deps.userPhone().has_value());
  if (!page) {
    co_return failure(
        page.error().code == CloudPageCode::noUser ? SyncCode::noUser : SyncCode::badPage,
        QStringLiteral("page %1: ").arg(requested) + page.error().detail);
  }
  for (const QString& skipped : page->skippedIds) {
    LogUtils::e(syncTag, QStringLiteral("fetch"), QStringLiteral("跳过无效的工程ID: ") + skipped);
  }
  // Bounded so that the page limit below stays a small number whatever the cloud claims.
  carried.remoteTotal = int(std::clamp<qint64>(page->total, 0, qint64(pageSize) * 100000));
  const auto served = page->currentPage;
  // The page number in the answer leads when it is plausible: served 3 gives 4. If it is missing
  // or out of range, the requested page counts instead. The upper bound also keeps the conversion
  // to int in range.
  carried.nextPage = int(served && *served >= 1 && *served < 1000000 ? *served : requested) + 1;
  ++carried.pagesRead;
  // put replaces a known id without growing the map, so the same size after the loop means that
  // the page brought only ids already read.
  const qsizetype before = carried.remote.size();
  for (const Project& project : page->projects) carried.remote.put(project);
  // The served count decides whether a page is short, not the number of projects, because records
  // with an invalid id may have been skipped.
  const qsizetype records = page->served;
  // Paging ends however the cloud counts: an empty or short page, the total reached, a page
  // that adds no record, or one page more than the total asks for.
  const int pagesDue = int((qint64(carried.remoteTotal) + pageSize - 1) / pageSize) + 1;
  // With a total of 1200, pagesDue is (1200 + 499) / 500 + 1 = 4. A first page of 500 new records
  // meets none of the conditions, so another follows; a third page of 200 is short and ends the
  // list. With a total of 0 the first page is the last.
  const bool last = records == 0 || records < pageSize ||
                    carried.remote.size() >= carried.remoteTotal || carried.pagesRead >= pagesDue ||
                    carried.remote.size() == before;
  co_return last ? PageEnd::last : PageEnd::more;
}

// Works in two passes. The first goes over the local records and settles which are uploaded or
// queued; the second goes over the cloud's records and settles times, names and deletions.
QCoro::Task<SyncResult> ProjectSyncHelper::merge() {
  const auto store = deps.store();
  if (!store) co_return failed(SyncCode::noStore, QStringLiteral("no store"));
  const QString owner = carried.phone;
  const auto found = store->query<Project>({{QStringLiteral("userPhone"), FilterOp::equal, owner}});
  if (!found) co_return failed(SyncCode::noStore, found.error().detail);

  // A record that is neither in the cloud list nor uploaded nor deleted meets no branch: it goes
  // up only if it is already in the queue.
  for (const Project& local : *found) {
    if (cancelled) co_return failed(SyncCode::refused, mergeCancelled);
    if (carried.remote.find(local.projectId())) {
      carried.toUpload.remove(local.projectId());
      if (local.isUploaded().value_or(false)) continue;  // no write for what is in step
      const SyncResult marked = setIsUpload(local, true);
      if (!marked) co_return marked;
    } else if (local.isUploaded().value_or(false)) {
      // Gone from the cloud: a deleted record is done; any other goes up again, whole,
      // which carries its name, so only its renames are dropped.
      if (local.isDeleted().value_or(false)) continue;
      const QString id = local.projectId();
      const std::function<void(std::vector<ProjectSyncOperation>&)> change =
          [&id](std::vector<ProjectSyncOperation>& pending) {
            dropWhere(pending, [&id](const ProjectSyncOperation& op) {
              return op.projectId == id && op.type == ProjectOperation::Update;
            });
          };
      co_await changePending(change);
      // Passing false both clears the mark in the store and puts the record into toUpload.
      const SyncResult marked = setIsUpload(local, false);
      if (!marked) co_return marked;
    } else if (local.isDeleted().value_or(false)) {
      carried.toUpload.remove(local.projectId());  // never sent whole: it carries no deletion
    }
  }
  // Counted once the first pass has settled the queue. Twelve queued projects and three deletions
  // of other projects give 15; the deletions then bring remaining to 12, a batch of ten to 2 and
  // the last batch to 0, while total stays.
  total = remaining = int(carried.toUpload.size() + qsizetype(loadPending().size()));

  // Queried again because the second pass writes whole records: copies read before the first pass
  // would put the old upload marks back.
  const auto again = store->query<Project>({{QStringLiteral("userPhone"), FilterOp::equal, owner}});
  if (!again) co_return failed(SyncCode::noStore, again.error().detail);
  std::map<QString, Project> firstLocal;
  // try_emplace keeps the first record when several share a projectId, so only that one is
  // compared with the cloud.
  for (const Project& local : *again) firstLocal.try_emplace(local.projectId(), local);
  const std::vector<QString> remoteIds = carried.remote.keys();
  for (const QString& id : remoteIds) {
    if (cancelled) co_return failed(SyncCode::refused, mergeCancelled);
    // Named first: GCC 12 destroys a temporary of an awaited call's arguments twice.
    Project remote = *carried.remote.find(id);
    std::optional<Project> local;
    if (const auto found = firstLocal.find(id); found != firstLocal.end()) local = found->second;
    const SyncResult applied = co_await applyRemote(std::move(remote), std::move(local));
    // The first failure ends the merge; records applied before it stay written.
    if (!applied) co_return applied;
  }
  co_return SyncResult{};
}

QCoro::Task<SyncResult> ProjectSyncHelper::applyRemote(Project remote,
                                                       std::optional<Project> local) {
  // Cloud times are UTC+8 text and local ones UTC, so a cloud time is converted before it is
  // stored or compared: 08:30 becomes 00:30 of the same day. An absent time reads as empty, and a
  // side without a time loses to the side that has one; with neither, nothing happens.
  const QString remoteTime = remote.updatedAt().value_or(QString());
  if (!local) {
    Project added = remote;
    if (!remoteTime.isEmpty()) added.setUpdatedAt(TimeUtils::convertUtc8StrToUtcStr(remoteTime));
    const auto store = deps.store();
    if (!store) co_return failed(SyncCode::noStore, QStringLiteral("no store"));
    // The id comes from the store inside this write: the downloader adds records too.
    const auto written = store->write([&added](StoreWriter& writer) -> StoreResult<void> {
      const auto id = ProjectHelper::incrementalId(writer, added);
      if (!id) return tl::unexpected(id.error());
      return {};
    });
    if (!written) co_return failed(SyncCode::noStore, written.error().detail);
    co_return SyncResult{};
  }
  const QString localTime = local->updatedAt().value_or(QString());
  if (remoteTime.isEmpty()) {
    if (!localTime.isEmpty()) onlyLocalUpdate(*local);
    co_return SyncResult{};
  }
  if (localTime.isEmpty()) co_return onlyRemoteUpdate(*local, remote);
  const QString remoteUtc = TimeUtils::convertUtc8StrToUtcStr(remoteTime);
  // Equal times count as being in step; names and deletion marks are not compared.
  if (remoteUtc == localTime) co_return SyncResult{};
  // Both changed: the newer side wins, the cloud also when only the local time is unreadable.
  if (!TimeUtils::compareTime(remoteUtc, localTime)) {
    onlyLocalUpdate(*local);
    co_return SyncResult{};
  }
  // The cloud's name replaces a local rename; a local deletion still has to be sent.
  const QString id = local->projectId();
  const std::function<void(std::vector<ProjectSyncOperation>&)> change =
      [&id](std::vector<ProjectSyncOperation>& pending) {
        dropWhere(pending, [&id](const ProjectSyncOperation& op) {
          return op.projectId == id && op.type == ProjectOperation::Update;
        });
      };
  co_await changePending(change);
  co_return onlyRemoteUpdate(*local, remote);
}

// Writes the local record back whole with only the time and either the name or the deletion mark
// taken from the cloud. The mark is set but never cleared here. Storing the cloud's time makes the
// next merge find equal times and leave the record alone.
SyncResult ProjectSyncHelper::onlyRemoteUpdate(Project local, const Project& remote) {
  local.setUpdatedAt(TimeUtils::convertUtc8StrToUtcStr(remote.updatedAt().value_or(QString())));
  if (remote.isDeleted().value_or(false)) {
    local.setIsDeleted(true);
  } else {
    local.setName(remote.name());
  }
  const auto store = deps.store();
  if (!store) return failed(SyncCode::noStore, QStringLiteral("no store"));
  const auto written = store->write([&local](StoreWriter& writer) { return writer.put(local); });
  if (!written) return failed(SyncCode::noStore, written.error().detail);
  return {};
}

// Handles a local record that is newer than the cloud's. A pending operation is the sign that
// something is still to be sent, so without one nothing happens. If the first one already says
// what the record says, the normal upload sends it; a pending rename to "A" for a record now named
// "B" is replaced by a rename to "B".
void ProjectSyncHelper::onlyLocalUpdate(const Project& local) {
  std::vector<ProjectSyncOperation> mine;
  for (auto& operation : loadPending()) {
    if (operation.projectId == local.projectId()) mine.push_back(std::move(operation));
  }
  if (mine.empty()) return;
  const bool deleted = local.isDeleted().value_or(false);
  const ProjectSyncOperation& first = mine.front();
  if ((first.type == ProjectOperation::Update && !deleted && first.value == local.name()) ||
      (first.type == ProjectOperation::Delete && deleted)) {
    return;
  }
  const QDateTime now = deps.now();
  ProjectSyncOperation next =
      deleted
          ? ProjectSyncOperation::deletion(local.projectId(), now)
          : ProjectSyncOperation::rename(local.projectId(), local.name().value_or(QString()), now);
  // Not awaited, because setLocalOperation goes on to send renames and the merge need not wait for
  // that request. It takes the operations by value, so nothing refers to this function's locals.
  detach(setLocalOperation({std::move(next)}));
}

// The queue changes before the store is written. If that write fails after an upload, the project
// is still out of the queue and is not sent a second time from it.
SyncResult ProjectSyncHelper::setIsUpload(Project project, bool status) {
  project.setIsUploaded(status);
  if (status) {
    carried.toUpload.remove(project.projectId());
  } else {
    carried.toUpload.put(project);
  }
  const auto store = deps.store();
  if (!store) return failed(SyncCode::noStore, QStringLiteral("no store"));
  const auto written =
      store->write([&project](StoreWriter& writer) { return writer.put(project); });
  if (!written) return failed(SyncCode::noStore, written.error().detail);
  return {};
}

// --- Upload ----------------------------------------------------------------------------------

QCoro::Task<SyncResult> ProjectSyncHelper::startUploading() {
  adoptUser();
  co_await commit();
  co_await uploadProjects();
  co_return SyncResult{};
}

QCoro::Task<> ProjectSyncHelper::commit() {
  // Deletions go first: success drops all operations of the deleted projects, so a rename pending
  // for one of them is not sent afterwards.
  co_await uploadDeleteProjects();
  co_await uploadUpdateProjects();
}

QCoro::Task<> ProjectSyncHelper::uploadDeleteProjects() {
  // Held across the request: a change recorded meanwhile waits and is never overwritten.
  const AsyncMutex::Guard guard = co_await pendingLock.lock();
  if (cancelled) {
    cancel();
    co_return;
  }
  QStringList ids;
  for (const auto& operation : loadPending()) {
    if (operation.type == ProjectOperation::Delete && !ids.contains(operation.projectId)) {
      ids << operation.projectId;
    }
  }
  // With nothing to delete there is neither a request nor a progress call.
  if (ids.isEmpty()) co_return;
  const api::ResultData result = co_await deps.cloud.remove(ids);
  if (!result.isSuccess) co_return;
  // Loaded again after the request, so that the list read and the list saved below belong to the
  // same user.
  std::vector<ProjectSyncOperation> pending = loadPending();
  dropWhere(pending, [&ids](const ProjectSyncOperation& op) { return ids.contains(op.projectId); });
  remaining -= int(ids.size());
  changeSyncTotal();
  savePending(pending);
}

// Runs both in commit and right after a local change, and sends all pending renames, including
// those left over from requests that failed.
QCoro::Task<> ProjectSyncHelper::uploadUpdateProjects() {
  const AsyncMutex::Guard guard = co_await pendingLock.lock();
  if (cancelled) {
    cancel();
    co_return;
  }
  std::vector<std::pair<QString, QString>> renames;
  for (const auto& operation : loadPending()) {
    if (operation.type != ProjectOperation::Update) continue;
    renames.emplace_back(operation.projectId, operation.value.value_or(QString()));
  }
  if (renames.empty()) co_return;
  QByteArray list = "[";
  for (const auto& [id, name] : renames) {
    // The text begins with the bracket, so a size above 1 means an entry is already there and a
    // comma is due.
    if (list.size() > 1) list += ',';
    list += ProjectExt::renameJsonText(id, name);
  }
  list += ']';
  // Renames use the same endpoint as whole projects; the difference lies in the entries, built by
  // renameJsonText instead of toJsonText.
  const api::ResultData result = co_await deps.cloud.save(list);
  if (!result.isSuccess) co_return;
  std::vector<ProjectSyncOperation> pending = loadPending();
  dropWhere(pending, [&renames](const ProjectSyncOperation& op) {
    return std::any_of(renames.begin(), renames.end(),
                       [&op](const auto& sent) { return sent.first == op.projectId; });
  });
  remaining -= int(renames.size());
  changeSyncTotal();
  savePending(pending);
}

QCoro::Task<> ProjectSyncHelper::uploadProjects() {
  const QString owner = carried.phone;
  std::vector<Project> batch;
  // A copy of the keys, because saveBatch takes uploaded projects out of toUpload while this loop
  // runs. For the same reason the lookup below can give null.
  const std::vector<QString> keys = carried.toUpload.keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Project* queued = carried.toUpload.find(keys[i]);
    if (queued && !queued->isUploaded().value_or(false) && queued->userPhone() == owner &&
        !queued->isDeleted().value_or(false)) {
      batch.push_back(*queued);
    }
    const bool full = int(batch.size()) == batchSize;
    // Sends when the batch is full or the keys are used up: 23 projects that pass the test go out
    // after the 10th, 20th and 23rd key, as 10, 10 and 3. Projects that fail the test take no
    // place in a batch.
    if (!full && !(i + 1 == keys.size() && !batch.empty())) continue;
    if (cancelled) {
      cancel();
      co_return;
    }
    // std::exchange leaves batch empty for the next round, which a plain move does not promise.
    std::vector<Project> sending = std::exchange(batch, {});
    co_await saveBatch(std::move(sending));
    // The answer of saveBatch is not looked at: a failed batch stays queued and the next one is
    // still tried. A change of user does stop the loop, since the remaining keys were queued for
    // owner.
    if (phone() != owner) co_return;
  }
}

QCoro::Task<bool> ProjectSyncHelper::saveBatch(std::vector<Project> batch) {
  QByteArray list = "[";
  for (const Project& project : batch) {
    if (list.size() > 1) list += ',';
    list += ProjectExt::toJsonText(project);
  }
  list += ']';
  const api::ResultData result = co_await deps.cloud.save(list);
  // Returns before a record is marked or counted, so the batch stays in the queue as a whole.
  if (!result.isSuccess) co_return false;
  remaining -= int(batch.size());
  for (const Project& project : batch) {
    // The stored record as it is now: the queued copy may be older.
    const auto store = deps.store();
    // The batch has reached the cloud but cannot be marked without a store. A later merge that
    // finds these records in the cloud list marks them.
    if (!store) break;
    const auto now = store->query<Project>(
        {{QStringLiteral("projectId"), FilterOp::equal, project.projectId()},
         {QStringLiteral("userPhone"), FilterOp::equal, project.userPhone()}});
    // setIsUpload writes the whole record, so using the queued copy could undo a rename made while
    // the request was out. That copy serves only when the query fails or finds nothing.
    const SyncResult marked = setIsUpload(now && !now->empty() ? now->front() : project, true);
    if (!marked) {
      LogUtils::e(syncTag, QStringLiteral("_uploadProjectsToCloud"),
                  QStringLiteral("上传工程失败, ") + marked.error().detail);
    }
  }
  changeSyncTotal();
  co_return true;
}

// The log shows what is done, the listener gets what is left: with a total of 15 and 5 remaining,
// the log says 10 of 15 and the listener receives (5, 15). Without a listener nothing is logged
// either.
void ProjectSyncHelper::changeSyncTotal() {
  if (!progressListener) return;
  LogUtils::i(syncTag, QStringLiteral("_changeSyncTotal"),
              QStringLiteral("已同步成功：%1, 需同步总数：%2").arg(total - remaining).arg(total));
  progressListener(remaining, total);
}

}  // namespace veyrun

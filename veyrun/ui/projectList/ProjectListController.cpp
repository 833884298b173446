/*
 * Runs the project list screen: it reads the account's records, splits them into all,
 * current-scanner and local lists for three pages, and syncs them with a scanner or the cloud. A
 * refresh goes from getProjectList through runRefresh and updateList to setTabBars, one run at a
 * time. A sync press picks download or upload, opens the matching dialog, and the dialog's
 * callbacks refresh the lists before closing it. State is copied, changed and set again right at
 * each step, since it may have changed during an await or a delay.
 */
#include "ui/projectList/ProjectListController.h"

#include <algorithm>

#include <QQmlEngine>
#include <QUrl>

#include "common/database/ObjectStore.h"
#include "common/project/ProjectDownloader.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamDevice.h"
#include "ui/projectList/DownloadProgressDialog.h"
#include "ui/projectList/MultiProjectSelectController.h"
#include "ui/projectList/ProjectListList.h"
#include "ui/projectList/ProjectOperations.h"
#include "ui/projectList/ProjectSearchDialog.h"
#include "ui/projectList/ProjectTexts.h"
#include "ui/projectList/SyncProgressDialog.h"
#include "utils/Detached.h"
#include "utils/TimeUtils.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

using projectTexts::text;

const QString listTag = QStringLiteral("ProjectList");

void logList(const char* operation, const QString& line) {
  LogUtils::i(listTag, QString::fromLatin1(operation), line);
}

QString count(const std::vector<Project>& list) {
  return QString::number(list.size());
}

// Newest first as compareTime orders them: a record goes first when its time is later, or
// when it parses and the other's does not. Each time is read once.
void sortNewestFirst(std::vector<Project>& records) {
  std::vector<std::pair<std::optional<QDateTime>, std::size_t>> keys;
  keys.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    keys.emplace_back(TimeUtils::instantOf(records[i].projectCreatedAt()), i);
  }
  // Times 10:00, unreadable and 12:00 come out as 12:00, 10:00, unreadable. Being stable, the sort
  // keeps the store's order among equal times and among unreadable ones.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    return a.first && (!b.first || *a.first > *b.first);
  });
  std::vector<Project> sorted;
  sorted.reserve(records.size());
  // Each index occurs once in the keys, so no record is moved from twice.
  for (const auto& key : keys) sorted.push_back(std::move(records[key.second]));
  records = std::move(sorted);
}

template <class T>
T* ownedByCpp(T* object) {
  // The controller keeps pointers to these objects, so the QML engine must not take them over and
  // collect them.
  QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
  return object;
}

}  // namespace

ProjectListController::ProjectListController(ProjectScreenDeps given,
                                             MultiProjectSelectController& select,
                                             PageLifecycle* lifecycle, QObject* parent)
    : QObject(parent),
      deps(std::move(given)),
      select(select),
      ops(ownedByCpp(new ProjectOperations(deps, this))) {
  // The order is fixed: 0 is all projects, 1 the current scanner's, 2 the local ones. The named
  // accessors, setTabBars and the tab indexes rely on it.
  for (int index = 0; index < 3; ++index) {
    pages.push_back(ownedByCpp(new ProjectListList(select, pageCallbacks(), this)));
  }
  connect(&select, &MultiProjectSelectController::stateChanged, this,
          &ProjectListController::stateChanged);
  // Without a lifecycle the screen still works, but showing it again triggers no refresh.
  if (lifecycle) {
    lifecycleSubscription =
        lifecycle->subscribeTop([this](PageLifecycleEvent event) { onLifecycle(event); });
  }
}

ProjectListController::~ProjectListController() {
  // The dialogs report their going; nothing of this screen may answer then.
  isClosing = true;
  // A pending shot would otherwise run into a destroyed controller.
  for (const TimerSource::Handle handle : timerHandles) deps.timers.cancel(handle);
  // Deleted here and not left to QObject's child cleanup, which runs after this class's members
  // are gone, while the dialogs' callbacks still read isClosing.
  delete state.syncing.data();
  delete state.downloading.data();
  delete state.searching.data();
}

ProjectListCallbacks ProjectListController::pageCallbacks() {
  return ProjectListCallbacks{
      .onDelete = bound([this](const Project& project) {
        // The list is read again from the store after the deletion; the pages are not edited in
        // place.
        detach(ops->deleteProject({project.projectId()}, bound([this] { refresh(); })));
      }),
      .onEdit = bound([this](const Project& project) {
        detach(ops->editProject(project, bound([this] { refresh(); })));
      }),
      .onLongPress = bound([this] { enterDeleteDevicesMode(); }),
      .onOpen = bound([this](const Project& project) {
        deps.navigator.pushPage({QUrl(QStringLiteral("qrc:/ui/projectDetail/ProjectDetail.qml")),
                                 {{QStringLiteral("projectId"), project.projectId()}}});
      }),
      .onNotConnected = bound([this] {
        const QString word = QStringLiteral("SLAM");
        deps.toasts.showToast(
            text("connectPellar",
                 QStringLiteral("Please connect to ") + word + QStringLiteral("'s Wi-Fi"), {word}));
      }),
      .currentSn = [life = life(), this]() -> std::optional<QString> {
        // This callback has to return a value, so it tests the controller's life itself. A gone
        // controller, no scanner and an unknown serial number all answer nullopt.
        if (!life.alive()) return std::nullopt;
        const SlamDevicePtr device = deps.currentDevice();
        return device ? device->sn : std::nullopt;
      },
  };
}

QString ProjectListController::title() const {
  return text("projectListMyProjects", QStringLiteral("My Projects"));
}

QString ProjectListController::searchTip() const {
  return text("projectListSearch", QStringLiteral("Search Project"));
}

QString ProjectListController::syncTip() const {
  return text("projectListSync", QStringLiteral("Sync Projects"));
}

QString ProjectListController::loginTipText() const {
  const QString name = F::title();
  return text("projectListPleaseLogin", QStringLiteral("Please sign in ") + name, {name});
}

QStringList ProjectListController::tabLabels() const {
  return {text("projectListAllProjects", QStringLiteral("All Projects")),
          text("projectListCurrentProjects", QStringLiteral("Current Projects")),
          text("projectListLocalProjects", QStringLiteral("Local Projects"))};
}

QStringList ProjectListController::tabCounts() const {
  return {state.allCount, state.nowDeviceCount, state.localCount};
}

bool ProjectListController::isSelecting() const {
  return select.isSelecting();
}

bool ProjectListController::canDeleteSelected() const {
  return select.selectedCount() > 0;
}

QString ProjectListController::selectedText() const {
  const QString number = QString::number(select.selectedCount());
  return text("projectDetailSelectCount", number + QStringLiteral(" selected"), {number});
}

QString ProjectListController::cancelText() const {
  return text("cancel", QStringLiteral("Cancel"));
}

MultiProjectSelectController* ProjectListController::selectObject() const {
  return &select;
}

ProjectOperations* ProjectListController::operationsObject() const {
  return ops;
}

ProjectListList& ProjectListController::page(int index) const {
  // at() throws for an index outside 0 to 2; a negative one becomes a huge unsigned number and
  // throws as well.
  return *pages.at(std::size_t(index));
}

ProjectListList* ProjectListController::allPage() const {
  return pages[0];
}

ProjectListList* ProjectListController::nowDevicePage() const {
  return pages[1];
}

ProjectListList* ProjectListController::localPage() const {
  return pages[2];
}

ProjectSearchDialog* ProjectListController::searchDialogObject() const {
  return state.searching;
}

SyncProgressDialog* ProjectListController::syncDialog() const {
  return state.syncing;
}

DownloadProgressDialog* ProjectListController::downloadDialog() const {
  return state.downloading;
}

void ProjectListController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void ProjectListController::after(std::chrono::milliseconds delay, std::function<void()> run) {
  // The handle is kept for the destructor, which cancels what is still waiting.
  timerHandles.push_back(deps.timers.startSingleShot(delay, bound(std::move(run))));
}

void ProjectListController::onInit() {
  setHasLogin();
  // Visible events before this point are ignored, so the first load comes from here and not twice.
  isReady = true;
  after(std::chrono::milliseconds(0), [this] { refresh(); });
}

void ProjectListController::setHasLogin() {
  State next = state;
  next.hasLogin = deps.isLogin();
  setState(std::move(next));
}

void ProjectListController::onLifecycle(PageLifecycleEvent event) {
  if (event != PageLifecycleEvent::visible || !isReady) return;
  // The user may have signed in or out on another page, so the login is read again each time the
  // page shows.
  setHasLogin();
  after(hold, [this] { refresh(); });
}

void ProjectListController::refresh() {
  detach(getProjectList());
}

OwnedTask<> ProjectListController::getProjectList() {
  // Requests during a run collapse: three calls while loading cause one further run. A caller that
  // awaits this returns at once in that case, before the lists are new.
  if (state.isLoading) {
    // Run once more afterwards, so a change that lands meanwhile is not lost.
    refreshPending = true;
    co_return;
  }
  co_await runRefresh();
}

OwnedTask<> ProjectListController::runRefresh() {
  loadingHold = deps.toasts.holdBusy(*this);
  State loading = state;
  // From here each way out must reach endRefresh; otherwise the flag stays set and later requests
  // are only noted, never run.
  loading.isLoading = true;
  setState(std::move(loading));
  const auto store = deps.store();
  if (!store) {
    LogUtils::e(
        listTag, QStringLiteral("getProjectList"),
        QStringLiteral("获取工程列表异常，") + QStringLiteral("the project store is not open"));
    endRefresh();
    co_return;
  }
  const auto found = store->query<Project>({StoreFilter{
      .field = QStringLiteral("userPhone"), .op = FilterOp::equal, .value = deps.userPhone()}});
  if (!found) {
    LogUtils::e(listTag, QStringLiteral("getProjectList"),
                QStringLiteral("获取工程列表异常，") + found.error().detail);
    endRefresh();
    co_return;
  }
  std::vector<Project> records;
  for (const Project& project : *found) {
    // A record without the flag counts as not deleted.
    if (!project.isDeleted().value_or(false)) records.push_back(project);
  }
  sortNewestFirst(records);
  logList("getProjectList",
          QStringLiteral("更新列表中, 共") + count(records) + QStringLiteral("个工程"));
  co_await updateList(std::move(records));
  // Loading stays on during the hold, so a refresh asked for in that time is still merged into one
  // later run.
  after(hold, [this] {
    logList("getProjectList", QStringLiteral("结束更新列表"));
    endRefresh();
  });
}

void ProjectListController::endRefresh() {
  loadingHold.release();
  State done = state;
  done.isLoading = false;
  setState(std::move(done));
  // The flag is cleared before the new run starts, so requests that arrive during that run can set
  // it again.
  if (std::exchange(refreshPending, false)) refresh();
}

OwnedTask<> ProjectListController::updateList(std::vector<Project> records) {
  // With no records the scanner is not asked for its serial number and the downloader keeps its
  // earlier setup.
  if (records.empty()) {
    allList.clear();
    nowDeviceList.clear();
    localList.clear();
    setTabBars();
    co_return;
  }
  localList.clear();
  for (const Project& project : records) {
    // A missing upload flag counts as not uploaded, so such a record appears in the local list.
    if (!project.isUploaded().value_or(false) && !project.isDeleted().value_or(false)) {
      localList.push_back(project);
    }
  }
  // The local list is copied out first, because this move empties `records`.
  allList = std::move(records);
  co_await checkDeviceSn();
  // Taken after the await, as the current scanner may have changed or got its serial number while
  // the check ran.
  const SlamDevicePtr device = deps.currentDevice();
  nowDeviceList.clear();
  if (device) {
    const QString sn = device->sn.value_or(QString());
    for (const Project& project : allList) {
      if (device->sn && project.deviceSn() == sn) nowDeviceList.push_back(project);
    }
    deps.downloader.init(DownloadScanner::of(*device), deps.userPhone());
    deps.downloader.setProjects(nowDeviceList);
    logList("updateList", QStringLiteral("已连接 ") + sn + QStringLiteral(", 共") +
                              count(nowDeviceList) + QStringLiteral("个工程"));
  }
  setTabBars();
}

OwnedTask<> ProjectListController::checkDeviceSn() {
  // Without a current scanner there is nobody to ask.
  const SlamDevicePtr device = deps.currentDevice();
  // A scanner that already has a serial number is not asked again.
  if (!device || (device->sn && !device->sn->isEmpty())) co_return;
  const bool onScannerWifi = co_await deps.connection.isConnectingSlamDevice();
  if (!onScannerWifi) co_return;
  const auto read = co_await device->getSnCode();
  // The result is dropped because updateList goes by device->sn afterwards; a failed read just
  // leaves the current-scanner list without matches.
  static_cast<void>(read);
}

void ProjectListController::setTabBars() {
  logList("_setTabBars", QStringLiteral("更新导航栏, ") + count(allList) + QStringLiteral(", ") +
                             count(nowDeviceList) + QStringLiteral(", ") + count(localList));
  State next = state;
  next.allCount = count(allList);
  next.localCount = count(localList);
  next.nowDeviceCount = count(nowDeviceList);
  setState(std::move(next));
  // All three pages are filled, not just the visible one, so a swipe finds current rows.
  pages[0]->setProjects(allList);
  pages[1]->setProjects(nowDeviceList);
  pages[2]->setProjects(localList);
}

void ProjectListController::setProjectList(int index) {
  static const char* const lines[] = {"切换到全部工程, 共", "切换到当前设备, 共",
                                      "切换到本地工程, 共"};
  if (index < 0 || index > 2) return;
  // The choice yields a reference to a member list, so nothing is copied.
  const std::vector<Project>& list = index == 0 ? allList : index == 1 ? nowDeviceList : localList;
  pages[std::size_t(index)]->setProjects(list);
  logList("_setProjectList",
          QString::fromUtf8(lines[index]) + count(list) + QStringLiteral("个工程"));
}

const std::vector<Project>& ProjectListController::getTabProjects() const {
  // Static, so the reference returned for an unknown index stays valid. The other references point
  // into the members, whose contents the next refresh replaces; do not keep them across an await.
  static const std::vector<Project> none;
  switch (state.currentIndex) {
    case 0:
      return allList;
    case 1:
      return nowDeviceList;
    case 2:
      return localList;
    default:
      return none;
  }
}

void ProjectListController::tapTab(int index) {
  if (index < 0 || index > 2 || index == state.tabIndex) return;
  State next = state;
  next.tabIndex = index;
  // The tab bar marks the tapped tab at once; the pager follows from the timer.
  setState(std::move(next));
  after(std::chrono::milliseconds(0), [this, index] { detach(onTabChange(index)); });
}

QCoro::Task<> ProjectListController::onTabChange(int index) {
  State moving = state;
  moving.tabUpdate = true;
  // Set before the pager is told to move, since pageChanged uses this flag to tell a tap's
  // animation from a swipe.
  setState(std::move(moving));
  emit animatePager(index, int(pagerAnimation.count()));
  after(pagerAnimation, [this, index] {
    State done = state;
    done.tabUpdate = false;
    // Sets the page at the end of the animation even when pageChanged reported no final page.
    done.currentIndex = index;
    setState(std::move(done));
    setProjectList(index);
  });
  co_return;
}

void ProjectListController::pageChanged(int page, double position) {
  if (page < 0 || page > 2) return;
  State next = state;
  // The position is cut to a whole number: page 1 at 0.6 gives 0 and is dropped, at 1.0 it counts.
  // The tapped tab stays marked in both cases.
  if (state.tabUpdate) {
    // Pages passed on the way to the tapped tab are not the tab bar's business.
    if (int(position) != page) return;
  } else {
    // A swipe has no tapped tab, so the tab bar follows the page.
    next.tabIndex = page;
  }
  next.currentIndex = page;
  setState(std::move(next));
  setProjectList(page);
}

void ProjectListController::enterDeleteDevicesMode() {
  if (select.isSelecting()) return;
  // The total has to match the visible tab before the first toggle, which compares the number of
  // selected ids with it.
  select.setTotal(int(getTabProjects().size()));
  if (deps.showBottomBar) deps.showBottomBar(false);
  LogUtils::i(QStringLiteral("MyHomePage"), QStringLiteral("SlamItemLongPress"),
              QStringLiteral("进入删除操作多选状态"));
  select.enter();
}

void ProjectListController::cancelDeleteProject() {
  if (deps.showBottomBar) deps.showBottomBar(true);
  LogUtils::i(QStringLiteral("MyHomePage"), QStringLiteral("cancel"),
              QStringLiteral("取消删除操作，显示多选框"));
  select.exit();
}

void ProjectListController::toggleSelectAll() {
  QStringList ids;
  // Only the visible tab's projects are taken, the same list that gave the total.
  for (const Project& project : getTabProjects()) ids << project.projectId();
  select.toggleSelectAll(ids);
}

void ProjectListController::deleteSelected() {
  if (select.selectedCount() == 0) return;
  // The ids are handed over before the mode ends, because leaving it clears the selection. The
  // mode is left only when the operation reports back.
  detach(ops->deleteProject(select.selectedIds(), bound([this] {
                              refresh();
                              cancelDeleteProject();
                            })));
}

void ProjectListController::pressBack() {
  if (select.isSelecting()) cancelDeleteProject();
}

void ProjectListController::pressSearch() {
  if (select.isSelecting()) return;
  // A search dialog left from an earlier press goes first, so there is one at a time.
  delete state.searching.data();
  ProjectSearchDialog* opened = ownedByCpp(new ProjectSearchDialog(
      searchKeyword, bound([this](QString keyword) {
        deps.navigator.pushNamed(QStringLiteral("/searchProject"),
                                 QVariantMap{{QStringLiteral("keyword"), keyword}});
      }),
      this));
  connect(opened, &ProjectSearchDialog::stateChanged, this,
          [this] { searchKeyword = state.searching ? state.searching->keyword() : searchKeyword; });
  connect(opened, &ProjectSearchDialog::closeRequested, this, [this] {
    // Deleted later, since the dialog is still sending the signal handled here.
    if (state.searching) state.searching->deleteLater();
    State next = state;
    next.searching = nullptr;
    setState(std::move(next));
  });
  State next = state;
  next.searching = opened;
  setState(std::move(next));
}

void ProjectListController::openLogin() {
  deps.navigator.pushNamed(QStringLiteral("/login"));
}

void ProjectListController::pressSync() {
  if (select.isSelecting()) return;
  logList("_pressSync", QStringLiteral("点击同步按钮"));
  // Read afresh, so a login that ended since the last refresh leads to the login page instead of a
  // sync.
  setHasLogin();
  if (!state.hasLogin) {
    logList("_pressSync", QStringLiteral("未登录"));
    deps.navigator.pushNamed(QStringLiteral("/login"));
    return;
  }
  detach(syncProjects());
}

OwnedTask<> ProjectListController::syncProjects() {
  if (state.isSyncing) {
    logList("_syncProjects", QStringLiteral("已在同步，操作中止。"));
    co_return;
  }
  // The scanner's Wi-Fi decides first, then a connected current device; both mean download. Only a
  // current device that is not connected leads to an upload.
  const bool onScannerWifi = co_await deps.connection.isConnectingSlamDevice();
  if (onScannerWifi) {
    co_await downloadProjectList();
    logList("_syncProjects", QStringLiteral("结束下载工程"));
    co_return;
  }
  const SlamDevicePtr device = deps.currentDevice();
  if (!device) {
    LogUtils::e(listTag, QStringLiteral("_syncProjects"),
                QStringLiteral("下载或上传工程异常，") + QStringLiteral("no current device"));
    co_return;
  }
  if (device->isConnected()) {
    co_await downloadProjectList();
    logList("_syncProjects", QStringLiteral("结束下载工程"));
    co_return;
  }
  // Returns once the dialog is open. The upload runs on, and isSyncing stays set until
  // closeSyncWindow clears it.
  uploadProjectList();
  logList("_syncProjects", QStringLiteral("结束上传工程"));
}

void ProjectListController::updateLocalCount(int remaining) {
  State next = state;
  next.localCount = QString::number(remaining);
  setState(std::move(next));
}

void ProjectListController::uploadProjectList() {
  if (state.isShowUpload) return;
  std::vector<Project> records;
  // allList holds no deleted records, so those are not uploaded. The dialog opens even when
  // nothing is left to upload.
  for (const Project& project : allList) {
    if (!project.isUploaded().value_or(false)) records.push_back(project);
  }
  State next = state;
  next.isSyncing = true;
  // Marks the upload window as taken, so another call ends at the guard above instead of opening a
  // second dialog.
  next.isShowUpload = true;
  setState(std::move(next));
  logList("uploadProjectList", QStringLiteral("未上传工程:") + count(records));
  SyncProgressDialog* opened = ownedByCpp(
      new SyncProgressDialog(deps.syncHelper, deps.timers, std::move(records),
                             SyncProgressCallbacks{
                                 .onUpdate = [this](int remaining, int) -> QCoro::Task<> {
                                   return syncProgressed(remaining);
                                 },
                                 .onCancel = bound([this](bool close) {
                                   if (!isClosing)
                                     detach(closeSyncWindow(QStringLiteral("onCancel"), close));
                                 }),
                                 .onSuccess = bound([this] {
                                   if (!isClosing)
                                     detach(closeSyncWindow(QStringLiteral("onSuccess"), true));
                                 }),
                                 .onFail = bound([this] {
                                   if (!isClosing)
                                     detach(closeSyncWindow(QStringLiteral("onFail"), true));
                                 }),
                             },
                             this));
  State shown = state;
  shown.syncing = opened;
  setState(std::move(shown));
  // Started last, so that callbacks find the dialog in the state and can close it.
  opened->start();
}

OwnedTask<> ProjectListController::syncProgressed(int remaining) {
  if (isClosing) co_return;
  // The dialog's number shows at once; the refresh below then replaces it with the count from the
  // store.
  updateLocalCount(remaining);
  co_await getProjectList();
}

OwnedTask<> ProjectListController::closeSyncWindow(QString reason, bool close) {
  // Refreshed before the window closes, so the list behind it normally already shows the result.
  co_await getProjectList();
  after(hold, [this, reason, close] {
    // The sync button is freed whether or not the window is to be closed.
    stopTurning();
    if (state.isShowUpload && close) {
      // This run's own dialog, never whatever else is on top.
      if (state.syncing) {
        state.syncing->dialog()->close();
        // The dialog may still be inside the close() call's handlers, so it is removed from the
        // event loop.
        state.syncing->deleteLater();
      }
      State next = state;
      next.syncing = nullptr;
      next.isShowUpload = false;
      setState(std::move(next));
      logList("_closeSyncWindow", reason + QStringLiteral(" 上传结束, 关闭上传弹窗"));
      return;
    }
    logList("_closeSyncWindow",
            reason + QStringLiteral(" 上传结束, isShowUpload:") +
                (state.isShowUpload ? QStringLiteral("true") : QStringLiteral("false")) +
                QStringLiteral(", close:") +
                (close ? QStringLiteral("true") : QStringLiteral("false")));
  });
}

void ProjectListController::stopTurning() {
  State next = state;
  next.isSyncing = false;
  setState(std::move(next));
}

OwnedTask<> ProjectListController::downloadProjectList() {
  if (state.isShowDownload) co_return;
  // Both are asked, because a dialog can be on screen while none is queued, and the reverse.
  if (deps.dialogs.size() > 0 || deps.dialogs.isShowing()) {
    // Waits for the app's queued dialogs; a later press replaces this one.
    deps.dialogs.setOnQueueEmpty(bound([this] {
      deps.dialogs.setOnQueueEmpty({});
      detach(downloadAction());
    }));
    co_return;
  }
  co_await downloadAction();
  // Drops a request still waiting from an earlier press, which this download has just served.
  deps.dialogs.setOnQueueEmpty({});
}

OwnedTask<> ProjectListController::downloadAction() {
  const SlamDevicePtr device = deps.currentDevice();
  if (!device) {
    logList("downloadProjectList", QStringLiteral("Pellar未连接"));
    co_return;
  }
  logList("downloadProjectList",
          QStringLiteral("Pellar已连接, sn号： ") + device->sn.value_or(QString()));
  BusyHold busy = deps.toasts.holdBusy(*this);
  const auto work = co_await device->getWorkStatus();
  // The answer itself is not used; the test below goes by device->state.
  static_cast<void>(work);
  // Released before the toast and before startDownload, which shows its own busy text.
  busy.release();
  if (device->state == DeviceState::Working) {
    const QString word = QStringLiteral("SLAM");
    deps.toasts.showToast(
        text("projectListDownloadDeviceWorking",
             QStringLiteral("Can't sync projects when ") + word + QStringLiteral(" is working"),
             {word}));
    logList("downloadProjectList", QStringLiteral("设备工作中，无法同步"));
    co_return;
  }
  logList("downloadProjectList", QStringLiteral("准备下载工程"));
  co_await startDownload();
  logList("downloadProjectList", QStringLiteral("成功下载工程"));
}

OwnedTask<> ProjectListController::startDownload() {
  // Asked again here, since a window may have opened while the work status was awaited.
  if (state.isShowDownload) {
    logList("_startDownload", QStringLiteral("下载弹窗未关闭, 停止下载"));
    co_return;
  }
  const SlamDevicePtr device = deps.currentDevice();
  const bool login = deps.isLogin();
  if (!device || !login) {
    logList("_startDownload", (device ? QString() : QStringLiteral("设备未连接，")) +
                                  (login ? QString() : QStringLiteral("用户未登录，")) +
                                  QStringLiteral("停止下载"));
    co_return;
  }
  BusyHold reading = deps.toasts.holdBusy(
      *this, text("projectListDownloadIsReading", QStringLiteral("Syncing projects...")));
  State turning = state;
  // Makes further sync presses end early while the scanner's list is being read.
  turning.isSyncing = true;
  setState(std::move(turning));
  const QString phone = deps.userPhone();
  std::vector<Project> records;
  if (const auto store = deps.store()) {
    const auto found = store->query<Project>(
        {StoreFilter{.field = QStringLiteral("userPhone"), .op = FilterOp::equal, .value = phone}});
    // A failed query or a closed store leaves the list empty and the download goes on. Deleted
    // records are kept, unlike in runRefresh, so the downloader receives them too.
    if (found) records = *found;
  }
  logList("_startDownload",
          QStringLiteral("当前账号：") + phone + QStringLiteral(", 本地工程数：") + count(records));
  deps.downloader.init(DownloadScanner::of(*device), phone);
  // Replaces the list updateList had set: here it holds the account's records of every scanner,
  // not just the current one's.
  deps.downloader.setProjects(records);
  logList("_startDownload", QStringLiteral("正在读取..."));
  const DownloadResult read = co_await deps.downloader.getAll();
  reading.release();
  if (!read) {
    // A turning button refuses every press: clear it, or sync is dead for the screen.
    stopTurning();
    LogUtils::e(
        listTag, QStringLiteral("_syncProjects"),
        QStringLiteral("下载或上传工程异常，") + QStringLiteral("the scanner's list failed"));
    deps.toasts.showToast(text("operationFailed", QStringLiteral("Operation failed!")));
    co_return;
  }
  // When nothing is new no dialog opens; the toast tells the user, and the button turns a little
  // longer before it stops.
  if (!deps.downloader.needsUpdate()) {
    logList("_startDownload", QStringLiteral("无需更新"));
    deps.toasts.showToast(
        text("projectListDownloadIsLatest", QStringLiteral("The list is already synced!")),
        ToastLength::short_, ToastPlacement::center);
    State next = state;
    next.isShowDownload = false;
    setState(std::move(next));
    after(hold, [this] { stopTurning(); });
    co_return;
  }
  logList("_startDownload", QStringLiteral("正在更新..."));
  State shown = state;
  shown.isShowDownload = true;
  setState(std::move(shown));
  DownloadProgressDialog* opened =
      ownedByCpp(new DownloadProgressDialog(deps.downloader,
                                            DownloadProgressCallbacks{
                                                .onSuccess = bound([this] {
                                                  // Success closes the window by itself; for an abort
                                                  // the dialog passes true, and for its own
                                                  // destruction false.
                                                  if (!isClosing) detach(closeDownloadWindow(true));
                                                }),
                                                .onCancel = bound([this](bool close) {
                                                  if (!isClosing)
                                                    detach(closeDownloadWindow(close));
                                                }),
                                            },
                                            this));
  // Connected before start(), which closes the dialog at once when there is nothing to download.
  connect(opened->dialog(), &BaseDialog::closeRequested, this, [this, opened] {
    logList("_startDownload", QStringLiteral("更新结束..."));
    // A late close of an older dialog must not clear the pointer to a newer one.
    if (state.downloading == opened) {
      State next = state;
      next.downloading = nullptr;
      setState(std::move(next));
    }
    // Its destructor reports a cancel with false unless an abort came first, which leads to one
    // more refresh but closes nothing.
    opened->deleteLater();
  });
  State open = state;
  open.downloading = opened;
  setState(std::move(open));
  // Last, because it can close the dialog right away and the handler above then needs the pointer
  // in the state.
  opened->start();
}

OwnedTask<> ProjectListController::closeDownloadWindow(bool close) {
  co_await getProjectList();
  after(hold, [this, close] {
    if (state.isShowDownload && close) {
      // This run's own dialog, never whatever else is on top.
      if (state.downloading) state.downloading->dialog()->close();
      // Copied after close(), whose handler may have cleared state.downloading; an earlier copy
      // would put the old pointer back.
      State next = state;
      next.isShowDownload = false;
      next.isSyncing = false;
      setState(std::move(next));
      logList("_closeDownloadWindow", QStringLiteral("下载弹窗已关闭"));
      return;
    }
    logList("_closeDownloadWindow",
            QStringLiteral("弹窗未关闭，isShowDownload:") +
                (state.isShowDownload ? QStringLiteral("true") : QStringLiteral("false")) +
                QStringLiteral(", ") + (close ? QStringLiteral("true") : QStringLiteral("false")));
  });
}

}  // namespace veyrun

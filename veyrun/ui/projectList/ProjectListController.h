#pragma once

#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "model/project/Project.h"
#include "route/PageLifecycle.h"
#include "ui/projectList/ProjectListList.h"
#include "ui/projectList/ProjectScreenDeps.h"
#include "utils/OwnedTask.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

class DownloadProgressDialog;
class MultiProjectSelectController;
class ProjectListList;
class ProjectOperations;
class ProjectSearchDialog;
class SyncProgressDialog;

// The project list screen: the account's records in three tabs (all, current scanner, not
// uploaded) with their counts, the coupling of tab bar and pager, multi-select deletion, the
// search dialog, and the sync button's download and upload flows with their dialogs.
// UI thread only.
class ProjectListController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by ProjectPages")
  Q_MOC_INCLUDE("ui/projectList/DownloadProgressDialog.h")
  Q_MOC_INCLUDE("ui/projectList/MultiProjectSelectController.h")
  Q_MOC_INCLUDE("ui/projectList/ProjectOperations.h")
  Q_MOC_INCLUDE("ui/projectList/ProjectSearchDialog.h")
  Q_MOC_INCLUDE("ui/projectList/SyncProgressDialog.h")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString searchTip READ searchTip CONSTANT)
  Q_PROPERTY(QString syncTip READ syncTip CONSTANT)
  Q_PROPERTY(QString loginTipText READ loginTipText CONSTANT)
  Q_PROPERTY(QStringList tabLabels READ tabLabels CONSTANT)
  Q_PROPERTY(QStringList tabCounts READ tabCounts NOTIFY stateChanged)
  Q_PROPERTY(int tabIndex READ tabIndex NOTIFY stateChanged)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY stateChanged)
  Q_PROPERTY(bool hasLogin READ hasLogin NOTIFY stateChanged)
  Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY stateChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(bool isSelecting READ isSelecting NOTIFY stateChanged)
  Q_PROPERTY(bool canSwipe READ canSwipe NOTIFY stateChanged)
  Q_PROPERTY(bool canDeleteSelected READ canDeleteSelected NOTIFY stateChanged)
  Q_PROPERTY(QString selectedText READ selectedText NOTIFY stateChanged)
  Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
  Q_PROPERTY(veyrun::MultiProjectSelectController* select READ selectObject CONSTANT)
  Q_PROPERTY(veyrun::ProjectOperations* operations READ operationsObject CONSTANT)
  Q_PROPERTY(veyrun::ProjectListList* allPage READ allPage CONSTANT)
  Q_PROPERTY(veyrun::ProjectListList* nowDevicePage READ nowDevicePage CONSTANT)
  Q_PROPERTY(veyrun::ProjectListList* localPage READ localPage CONSTANT)
  Q_PROPERTY(veyrun::ProjectSearchDialog* searchDialog READ searchDialogObject NOTIFY stateChanged)
  Q_PROPERTY(veyrun::SyncProgressDialog* syncDialog READ syncDialog NOTIFY stateChanged)
  Q_PROPERTY(veyrun::DownloadProgressDialog* downloadDialog READ downloadDialog NOTIFY stateChanged)

 public:
  static constexpr std::chrono::milliseconds pagerAnimation{300};
  static constexpr std::chrono::milliseconds hold{1000};

  // `lifecycle` may be null: the screen then refreshes only when asked.
  ProjectListController(ProjectScreenDeps deps, MultiProjectSelectController& select,
                        PageLifecycle* lifecycle, QObject* parent = nullptr);
  ~ProjectListController() override;

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString searchTip() const;
  [[nodiscard]] QString syncTip() const;
  [[nodiscard]] QString loginTipText() const;
  [[nodiscard]] QStringList tabLabels() const;
  [[nodiscard]] QStringList tabCounts() const;
  [[nodiscard]] int tabIndex() const { return state.tabIndex; }
  [[nodiscard]] int currentIndex() const { return state.currentIndex; }
  [[nodiscard]] bool hasLogin() const { return state.hasLogin; }
  [[nodiscard]] bool isSyncing() const { return state.isSyncing; }
  [[nodiscard]] bool isLoading() const { return state.isLoading; }
  [[nodiscard]] bool isSelecting() const;
  [[nodiscard]] bool canSwipe() const { return !isSelecting(); }
  [[nodiscard]] bool canDeleteSelected() const;
  [[nodiscard]] QString selectedText() const;
  [[nodiscard]] QString cancelText() const;
  [[nodiscard]] bool isShowDownload() const { return state.isShowDownload; }
  [[nodiscard]] bool isShowUpload() const { return state.isShowUpload; }
  [[nodiscard]] MultiProjectSelectController* selectObject() const;
  [[nodiscard]] ProjectOperations* operationsObject() const;
  [[nodiscard]] ProjectOperations& operations() const { return *ops; }
  [[nodiscard]] ProjectListList& page(int index) const;
  [[nodiscard]] ProjectListList* allPage() const;
  [[nodiscard]] ProjectListList* nowDevicePage() const;
  [[nodiscard]] ProjectListList* localPage() const;
  [[nodiscard]] ProjectSearchDialog* searchDialogObject() const;
  [[nodiscard]] SyncProgressDialog* syncDialog() const;
  [[nodiscard]] DownloadProgressDialog* downloadDialog() const;

  // The lists of tab 0, 1 and 2.
  [[nodiscard]] const std::vector<Project>& allProjects() const { return allList; }
  [[nodiscard]] const std::vector<Project>& nowDeviceProjects() const { return nowDeviceList; }
  [[nodiscard]] const std::vector<Project>& localProjects() const { return localList; }

  // Starts the screen: the login state, then the first refresh on the next turn.
  void onInit();
  // A refresh from the store; a refresh asked for while one runs, or during its hold, runs
  // after it.
  [[nodiscard]] OwnedTask<> getProjectList();
  Q_INVOKABLE void refresh();

  // A tap on a tab: the pager moves there unless it is the selected tab.
  Q_INVOKABLE void tapTab(int index);
  // The pager's nearest page while swiping or animating; `position` is its page value.
  Q_INVOKABLE void pageChanged(int page, double position);
  Q_INVOKABLE void pressSearch();
  // The sign-in hint.
  Q_INVOKABLE void openLogin();
  Q_INVOKABLE void pressSync();
  Q_INVOKABLE void enterDeleteDevicesMode();
  Q_INVOKABLE void cancelDeleteProject();
  Q_INVOKABLE void toggleSelectAll();
  Q_INVOKABLE void deleteSelected();
  // The back key: ends multi-select mode; never closes the screen.
  Q_INVOKABLE void pressBack();

  // The sync button's flows; awaitable for tests and the button alike.
  [[nodiscard]] OwnedTask<> syncProjects();
  [[nodiscard]] OwnedTask<> downloadProjectList();

 signals:
  void stateChanged();
  // The pager moves to `page` over `durationMs`.
  void animatePager(int page, int durationMs);

 private:
  struct State {
    int tabIndex = 0;
    int currentIndex = 0;
    bool tabUpdate = false;  // the pager moves for a tab tap
    bool hasLogin = false;
    bool isSyncing = false;
    bool isShowDownload = false;
    bool isShowUpload = false;
    bool isLoading = false;
    QString allCount = QStringLiteral("0");
    QString nowDeviceCount = QStringLiteral("0");
    QString localCount = QStringLiteral("0");
    // The open dialogs; this object owns them.
    QPointer<ProjectSearchDialog> searching;
    QPointer<SyncProgressDialog> syncing;
    QPointer<DownloadProgressDialog> downloading;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void setHasLogin();
  [[nodiscard]] const std::vector<Project>& getTabProjects() const;
  [[nodiscard]] OwnedTask<> runRefresh();
  [[nodiscard]] OwnedTask<> updateList(std::vector<Project> records);
  [[nodiscard]] OwnedTask<> checkDeviceSn();
  void setTabBars();
  void setProjectList(int index);
  [[nodiscard]] QCoro::Task<> onTabChange(int index);
  void endRefresh();
  void updateLocalCount(int count);
  void uploadProjectList();
  OwnedTask<> syncProgressed(int remaining);
  [[nodiscard]] OwnedTask<> closeSyncWindow(QString reason, bool close);
  [[nodiscard]] OwnedTask<> downloadAction();
  [[nodiscard]] OwnedTask<> startDownload();
  [[nodiscard]] OwnedTask<> closeDownloadWindow(bool close);
  void stopTurning();
  void after(std::chrono::milliseconds delay, std::function<void()> run);
  void onLifecycle(PageLifecycleEvent event);
  [[nodiscard]] ProjectListCallbacks pageCallbacks();

  ProjectScreenDeps deps;
  MultiProjectSelectController& select;
  ProjectOperations* ops;
  std::vector<ProjectListList*> pages;
  std::vector<Project> allList;
  std::vector<Project> nowDeviceList;
  std::vector<Project> localList;
  State state;
  bool isReady = false;
  bool isClosing = false;
  bool refreshPending = false;
  BusyHold loadingHold;
  QString searchKeyword;
  PageLifecycle::Subscription lifecycleSubscription;
  std::vector<TimerSource::Handle> timerHandles;
};

}  // namespace veyrun

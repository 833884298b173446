/*
 * Runs one synchronisation and turns its phases into a heading and a status line. start()
 * registers for progress and launches startSync(), which fetches, then uploads, while update()
 * brings in the helper's counts; both are coroutines over the same state. A run ends in success(),
 * error() or cancel(), which tell the opener through its callbacks. Once an abort has begun, later
 * progress and success reports are dropped.
 */
#include "ui/projectList/SyncProgressDialog.h"

#include <QPointer>

#include "app/Messages.h"
#include "common/project/ProjectSyncHelper.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString dialogTag = QStringLiteral("_SyncProgressDialog");

QString message(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

}  // namespace

SyncProgressDialog::SyncProgressDialog(ProjectSyncHelper& helper, TimerSource& timers,
                                       std::vector<Project> projects,
                                       SyncProgressCallbacks callbacks, QObject* parent)
    : QObject(parent),
      helper(helper),
      timers(timers),
      projects(std::move(projects)),
      callbacks(std::move(callbacks)),
      dialogModel(BaseDialogOptions{.onCancel = [this](BaseDialog&) { pressAbort(); },
                                    .showConfirm = false,
                                    .cancelText = message("cancelProgress", "Abort"),
                                    .dismissable = false},
                  this) {
  // Set before start(), so that the dialog opens with "Syncing..."; with no flag set, statusText()
  // would say that the operation failed.
  state.isSyncing = true;
}

SyncProgressDialog::~SyncProgressDialog() {
  if (cancelingTimer) timers.cancel(*cancelingTimer);
  // After an abort, cancel() finds isCanceled set and returns, so onCancel is not called a second
  // time.
  if (!state.isSuccess) cancel(false);
}

void SyncProgressDialog::start() {
  // Set before the run starts, so that no progress report comes without a listener.
  helper.setProgressListener(
      bound([this](int remaining, int total) { detach(update(remaining, total)); }));
  detach(startSync());
}

void SyncProgressDialog::setState(State next) {
  if (next == state) return;
  state = next;
  emit stateChanged();
}

OwnedTask<> SyncProgressDialog::startSync() {
  helper.init();
  co_await helper.setUnUploadProjects(projects);
  State next = state;
  next.isSuccess = false;
  next.isSyncing = true;
  setState(next);

  const SyncResult fetched = co_await helper.fetch();
  if (!fetched) {
    LogUtils::e(dialogTag, QStringLiteral("startSync"),
                QStringLiteral("工程获取失败, ") + fetched.error().detail);
    error();
    co_return;
  }
  // Taken afresh after the wait: pressAbort() or update() may have changed the state meanwhile,
  // and the older copy would undo that.
  next = state;
  next.isSyncing = false;
  // Nothing is uploaded yet, so a total of 3 first reads as 0/3.
  next.total = next.remaining = helper.syncTotal();
  setState(next);
  if (state.total < 1) {
    success();
    co_return;
  }
  next = state;
  next.isUploading = true;
  setState(next);

  const SyncResult uploaded = co_await helper.startUploading();
  if (!uploaded) {
    LogUtils::e(dialogTag, QStringLiteral("startSync"),
                QStringLiteral("工程上传失败, ") + uploaded.error().detail);
    error();
    co_return;
  }
  // An aborted run can get here without an error; its opener has already heard onCancel.
  if (state.isCanceled) {
    LogUtils::i(dialogTag, QStringLiteral("startSync"),
                QStringLiteral("-----projects cancel-----"));
  } else {
    LogUtils::i(dialogTag, QStringLiteral("startSync"),
                QStringLiteral("-----projects 上传成功-----"));
    success();
  }
}

OwnedTask<> SyncProgressDialog::update(int remaining, int total) {
  if (state.isCanceled || state.isCanceling) co_return;
  State next = state;
  next.remaining = remaining;
  next.total = total;
  setState(next);
  if (remaining == 0) success();
  if (callbacks.onUpdate) co_await callbacks.onUpdate(remaining, total);
}

void SyncProgressDialog::success() {
  if (state.isCanceled || state.isCanceling) return;
  LogUtils::i(dialogTag, QStringLiteral("success"), QStringLiteral("成功完成同步"));
  // isSuccess is set before the callback: if the opener destroys the dialog from onSuccess, the
  // destructor must not cancel a finished run.
  State next = state;
  next.isSuccess = true;
  setState(next);
  // The last batch and the end of the run both report success; the opener hears it once.
  if (successReported) return;
  successReported = true;
  if (callbacks.onSuccess) callbacks.onSuccess();
}

void SyncProgressDialog::error() {
  State next = state;
  next.isUploading = false;
  next.isSyncing = false;
  next.isSuccess = false;
  setState(next);
  if (callbacks.onFail) callbacks.onFail();
}

void SyncProgressDialog::cancel(bool close) {
  if (state.isCanceled || state.isSuccess) return;
  // Written without setState() because neither heading() nor statusText() reads isCanceled. It is
  // set before the calls below, so that a nested cancel() returns at once.
  state.isCanceled = true;
  helper.cancel();
  if (callbacks.onCancel) callbacks.onCancel(close);
}

void SyncProgressDialog::pressAbort() {
  LogUtils::i(dialogTag, QStringLiteral("onPressCancel"), QStringLiteral("点击中止按钮"));
  if (state.isCanceling) return;
  LogUtils::i(dialogTag, QStringLiteral("onPressCancel"), QStringLiteral("取消同步"));
  State next = state;
  next.isCanceling = true;
  setState(next);
  // Keeps "Canceling now..." on view for one second. The handle is stored so that the destructor
  // can stop the timer.
  cancelingTimer = timers.startSingleShot(std::chrono::seconds(1), bound([this] {
                                            cancelingTimer.reset();
                                            State after = state;
                                            after.isSuccess = true;
                                            after.isCanceling = false;
                                            after.isCanceled = true;
                                            setState(after);
                                          }));
  // Last, because the opener may close and destroy the dialog in onCancel.
  cancel(true);
}

QString SyncProgressDialog::heading() const {
  if (state.isSyncing) return message("projectListSyncSyncing", "Syncing...");
  if (state.isUploading) return message("projectListSyncUploading", "Uploading...");
  if (state.isCanceling) return message("projectListSyncCanceling", "Cancel");
  return message("projectListSyncInProcess", "In Process");
}

QString SyncProgressDialog::statusText() const {
  // Checked first because an abort leaves the phase flags set; the status must show the abort, not
  // the phase.
  if (state.isCanceling) return message("projectListSyncIsCanceling", "Canceling now...");
  if (state.isSyncing) {
    return message("projectListSyncSyncingProgress", "Syncing changes from remote...");
  }
  if (state.isUploading) {
    // With total 5 and remaining 2 this reads 3/5.
    return message("projectListSyncUploadProgress", "Progress: ") + QLatin1Char(' ') +
           QString::number(state.total - state.remaining) + QLatin1Char('/') +
           QString::number(state.total);
  }
  if (state.isSuccess) return message("projectListSyncIsProcessing", "Processing...");
  return message("operationFailed", "Operation failed!");
}

}  // namespace veyrun

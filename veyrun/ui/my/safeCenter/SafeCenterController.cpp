/*
 * Runs the safety page's actions: password change, account deletion, and the log's upload and
 * export. Deletion and upload each ask in a dialog first, then start a detached static coroutine
 * that works on its own copy of the dependencies, so neither needs the page to stay alive. The
 * upload waits for a short timer between dialog and coroutine; that wait does belong to the page
 * and is cancelled with it. A failed packing or upload is only logged, while a finished one ends
 * in a toast.
 */
#include "ui/my/safeCenter/SafeCenterController.h"

#include <memory>

#include <QPointer>
#include <QVariantMap>

#include "api/ApiAirport.h"
#include "api/ApiAuth.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "utils/Detached.h"
#include "utils/WholeNumber.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

const QString pageTag = QStringLiteral("SafeCenterPage");

QString archiveErrorText(const Error<LogArchiveError>& error) {
  switch (error.code) {
    case LogArchiveError::LogFolderUnavailable:
      return QStringLiteral("the log folder is unavailable: ") + error.detail;
    case LogArchiveError::CreateFailed:
      return QStringLiteral("no archive could be made: ") + error.detail;
    case LogArchiveError::AddFailed:
      return QStringLiteral("a log file could not be added: ") + error.detail;
    case LogArchiveError::WriteFailed:
      return QStringLiteral("the archive could not be written: ") + error.detail;
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return error.detail;
}

// Picks the most specific text there is: the message inside the answer's data map, then the
// answer's own message, then the bare code, such as "code 500". Missing or mistyped levels read as
// empty maps and strings, so each simply falls through to the next.
QString uploadErrorText(const api::ResultData& answer) {
  const QVariant data = answer.data.toMap().value(QStringLiteral("data"));
  const QString message = data.toMap().value(QStringLiteral("message")).toString();
  if (!message.isEmpty()) return message;
  if (answer.message && !answer.message->isEmpty()) return *answer.message;
  return QStringLiteral("code %1").arg(answer.code);
}

}  // namespace

SafeCenterSettings SafeCenterSettings::fromPreferences(const Preferences& preferences) {
  // Trimming makes a path of blanks count as empty, and an empty path is what hides deletion.
  return {.deletePath = deletePathPreference.read(preferences).trimmed()};
}

SafeCenterController::SafeCenterController(Deps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  // The parameter of the same name has been moved from by now, so the member must be named through
  // this. Filling the gaps here lets the upload call both functions without checking them.
  if (!this->deps.pack) this->deps.pack = &LogFileHelper::zipLog;
  if (!this->deps.upload) {
    this->deps.upload = [](QString path, std::function<void(qint64, qint64)> progress) {
      return api::AirportApi::uploadFile(std::move(path), std::move(progress));
    };
  }
}

SafeCenterController::~SafeCenterController() {
  // A confirmed upload that has not started yet is dropped with the page; one that has started no
  // longer has a handle here and runs on.
  if (pendingUpload) deps.timers.cancel(*pendingUpload);
}

QString SafeCenterController::progressText(qint64 sent, qint64 total) {
  // One of three bytes gives 33.333 and so "33.33%"; a total of zero or less gives "0.00%" instead
  // of dividing by it.
  const double percent = total > 0 ? 100.0 * static_cast<double>(sent) / total : 0.0;
  return QString::number(percent, 'f', 2) + QLatin1Char('%');
}

bool SafeCenterController::isUploaded(const api::ResultData& answer) {
  if (!answer.isSuccess) return false;
  const QVariant data = answer.data.toMap().value(QStringLiteral("data"));
  if (data.typeId() != QMetaType::QVariantMap) return false;
  const QVariant status = data.toMap().value(QStringLiteral("status"));
  if (status.typeId() == QMetaType::Int || status.typeId() == QMetaType::LongLong) {
    // The type is tested before the value because QVariant turns a missing status, or text that is
    // no number, into 0, which would pass for success.
    return status.toLongLong() == 0;
  }
  // A double's own conversion to int is undefined beyond int's range.
  return status.typeId() == QMetaType::Double && wholeNumber<int>(status.toDouble()) == 0;
}

void SafeCenterController::modifyPassword() {
  deps.navigator.pushNamed(QStringLiteral("/modifyPassword"));
}

void SafeCenterController::deleteAccount() {
  // QML can call this whatever the page shows, so the condition that offers the row is tested
  // again.
  if (!showDelete()) return;
  if (!deps.global.user()) {
    deps.navigator.pushNamed(QStringLiteral("/login"));
    return;
  }
  BaseDialogOptions options;
  options.title = Messages::text("safeCenterDelete", "Delete your account");
  // Used twice below: inside the English default text and as the argument handed over with it.
  const QString company = F::company();
  options.content =
      Messages::text("safeCenterDeleteDialogContent1",
                     "The account will be unable to sign in after 30 days;") +
      QLatin1Char('\n') +
      Messages::text("safeCenterDeleteDialogContent2",
                     QStringLiteral("You will not be able to receive any push messages from ") +
                         company + QLatin1Char(';'),
                     {company}) +
      QLatin1Char('\n') +
      Messages::text("safeCenterDeleteDialogContent3",
                     "Local and cloud historical project data will be deleted.") +
      QStringLiteral("\n\n") +
      Messages::text("safeCenterDeleteDialogCheck",
                     "Are you sure you want to permanently delete your account?");
  options.confirmDestructive = true;
  // Copies the dependencies instead of capturing this, so confirming works even after the page has
  // gone.
  options.onConfirm = [deps = deps](BaseDialog& dialog) {
    dialog.close();
    detach(deleteAndSignOut(deps));
  };
  (void)deps.dialogs.showBaseDialog(DialogType::deleteAccount, std::move(options));
}

QCoro::Task<> SafeCenterController::deleteAndSignOut(Deps deps) {
  ToastService& toasts = deps.toasts;
  // The navigator is used only after two awaits and a further second; if it is destroyed
  // meanwhile, the pointer reads null and no screen is pushed.
  const QPointer<Navigator> navigator(&deps.navigator);
  // The dialog waited for the user: a refused token (any status 999) may have signed them out.
  if (!deps.global.user()) {
    toasts.showToast(Messages::text("loginPageToastErrorGetUser",
                                    "Error getting user info. Please sign in and try again."));
    co_return;
  }
  const User user = *deps.global.user();
  api::AccountId account;
  // Just one identity is filled in, chosen by how the user signed in. A missing dial code or
  // e-mail address is sent as an empty string.
  if (deps.global.accountType() == AccountType::phone) {
    account.phone = user.phone;
    account.dialCode = user.dialCode.value_or(QString());
    account.alwaysDialCode = true;
  } else {
    account.email = user.email.value_or(QString());
  }
  BusyHold hold = toasts.holdBusy();
  auto deleting = api::ApiAuth::deleteAccount(deps.settings.deletePath, std::move(account));
  const api::ResultData answer = co_await std::move(deleting);
  // Released before the answer is looked at, so the busy overlay is let go on refusal and success
  // alike.
  hold.release();
  // A refusal was shown by the cloud client; the user stays signed in.
  if (!answer.isSuccess) co_return;
  toasts.showToast(
      Messages::text("safeCenterDeleteDialogSuccess", "Your account is deleted successfully!"));
  // Signing out comes only after the cloud has confirmed the deletion; a refusal has returned
  // above and leaves the session as it was.
  auto loggingOut = deps.global.logOut();
  co_await std::move(loggingOut);
  (void)deps.timers.startSingleShot(1s, [navigator] {
    if (navigator) {
      navigator->pushNamedAndRemoveUntil(QStringLiteral("/login"), {}, QStringLiteral("/"));
    }
  });
}

void SafeCenterController::uploadLog() {
  if (!deps.global.isLogin()) {
    deps.navigator.pushNamed(QStringLiteral("/login"));
    return;
  }
  BaseDialogOptions options;
  options.title = Messages::text("safeCenterUploadLog", "Upload Log");
  options.content = Messages::text("safeCenterUploadLogNote",
                                   "Confirm to upload operation log to help us fix your issues?");
  // The dialog can outlast the page, so the life token is checked before any member is touched. A
  // pending timer means an upload is already about to start, and a second confirmation is ignored.
  options.onConfirm = [this, life = life()](BaseDialog& dialog) {
    dialog.close();
    if (!life.alive() || pendingUpload) return;
    pendingUpload = deps.timers.startSingleShot(50ms, bound([this] {
                                                  // Cleared first, because the timer has fired: a
                                                  // handle left here would block every later upload
                                                  // and be cancelled again by the destructor.
                                                  pendingUpload.reset();
                                                  detach(getAndUploadLog(deps));
                                                }));
  };
  (void)deps.dialogs.showBaseDialog(DialogType::uploadLog, std::move(options));
}

// Takes the dependencies by value: the copy lives in the coroutine's frame and stays valid across
// the awaits after the page is destroyed.
QCoro::Task<> SafeCenterController::getAndUploadLog(Deps deps) {
  ToastService& toasts = deps.toasts;
  // The upload goes on when the page goes, and its overlay with it.
  BusyHold busy = toasts.holdBusy();
  auto packing = deps.pack();
  const Result<QString, LogArchiveError> archive = co_await std::move(packing);
  if (!archive) {
    LogUtils::e(pageTag, QStringLiteral("_getAndUploadLog"), archiveErrorText(archive.error()));
    co_return;
  }
  // The callback holds a plain pointer to the overlay's hold. That is valid because the hold sits
  // in this coroutine's frame, which waits below until the upload has ended.
  auto uploading = deps.upload(*archive, [shown = &busy](qint64 sent, qint64 total) {
    // Without a known total there is no fraction to show, so the overlay keeps its last text.
    if (total <= 0) return;
    shown->update(progressText(sent, total), static_cast<double>(sent) / total);
  });
  const api::ResultData answer = co_await std::move(uploading);
  if (!isUploaded(answer)) {
    LogUtils::e(pageTag, QStringLiteral("uploadLogFile"),
                QStringLiteral("Failed to upload log file, ") + uploadErrorText(answer));
    co_return;
  }
  // Set by hand, as the last progress call need not have reached the full size. The hold then
  // moves into the timer's callback, so the overlay outlives this coroutine and shows the full bar
  // for a second before the toast.
  busy.update(QStringLiteral("100%"), 1.0);
  (void)deps.timers.startSingleShot(
      1s, [shown = &toasts, held = std::make_shared<BusyHold>(std::move(busy))] {
        held->release();
        shown->showToast(Messages::text("operationSucceeded", "Succeed!"));
      });
}

void SafeCenterController::exportLog() {
  // An empty function means the build has no export; the call is then logged and nothing opens.
  if (deps.exportLog) {
    deps.exportLog();
    return;
  }
  LogUtils::e(pageTag, QStringLiteral("exportLog"), QStringLiteral("no log export in this build"));
}

}  // namespace veyrun

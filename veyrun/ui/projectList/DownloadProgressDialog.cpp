/*
 * Shows the progress of a scanner download and tells the opener how it ended. The constructor
 * hooks the downloader's callbacks to the message line, start() runs the prepared download, and
 * the result arrives through those callbacks rather than from the awaited value. The abort button
 * and the destructor both end in cancel(), which acts once. The downloader is held by reference
 * and must outlive the dialog, as the destructor may still call it.
 */
#include "ui/projectList/DownloadProgressDialog.h"

#include <QPointer>

#include "app/Messages.h"
#include "common/project/ProjectDownloader.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

// Without arguments the shorter overload is used, so such a text is looked up with no argument
// list.
QString downloadText(const char* key, const QString& english, const QVariantList& args = {}) {
  return args.isEmpty() ? Messages::text(QString::fromLatin1(key), english)
                        : Messages::text(QString::fromLatin1(key), english, args);
}

}  // namespace

DownloadProgressDialog::DownloadProgressDialog(ProjectDownloader& downloader,
                                               DownloadProgressCallbacks callbacks, QObject* parent)
    : QObject(parent),
      downloader(downloader),
      callbacks(std::move(callbacks)),
      dialogModel(BaseDialogOptions{.onCancel = [this](BaseDialog&) { pressAbort(); },
                                    .showConfirm = false,
                                    .cancelText = downloadText("cancelProgress", "Abort"),
                                    .dismissable = false},
                  this),
      state{.message = downloadText("homePageSyncingProject",
                                    QStringLiteral("Reading device projects..."))} {
  // The downloader keeps these after the dialog went; they do nothing then.
  downloader.setCallbacks(
      {.onGetSorties = bound([this](const std::vector<FileInfo>& sorties) {
         const QString count = QString::number(sorties.size());
         setMessage(downloadText("homePageSyncProjectGetSorties",
                                 QStringLiteral("Succeed in getting sortie list of ") + count,
                                 {count}));
       }),
       .onProgress = bound([this](const QString& sortie, int total, int current) {
         // The callback gives the total before the current number, while the text shows them the
         // other way round: total 5 and current 2 read "2/5".
         setMessage(downloadText("homePageSyncProjectGettingSorties",
                                 QStringLiteral("Reading %1. Syncing projects: %2/%3")
                                     .arg(sortie)
                                     .arg(current)
                                     .arg(total),
                                 {sortie, QString::number(current), QString::number(total)}));
       }),
       .onSuccess = bound([this](int stored) {
         LogUtils::i(QStringLiteral("_DownloadProgress"), QStringLiteral("initState"),
                     QStringLiteral("onSuccess: ") + QString::number(stored));
         const QString count = QString::number(stored);
         setMessage(downloadText("homePageSyncProjectSuccess",
                                 QStringLiteral("Succeeded %1 projects").arg(count), {count}));
         // The bare name would mean the constructor's parameter, which has been moved from; the
         // member holds the opener's functions.
         if (this->callbacks.onSuccess) this->callbacks.onSuccess();
       }),
       // Without this the dialog would keep its last progress line until "Abort".
       .onFailure = bound([this](const QString&) {
         // After an abort the failure is the expected end of the download, so the message stays as
         // it is.
         if (isCancelled) return;
         setMessage(downloadText("operationFailed", QStringLiteral("Operation failed!")));
       })});
}

DownloadProgressDialog::~DownloadProgressDialog() {
  // The dialog is already going, so the opener is told with false and need not close it. After an
  // earlier abort this does nothing.
  cancel(false);
}

QString DownloadProgressDialog::title() const {
  return downloadText("homePageSyncProject", QStringLiteral("Sync Project"));
}

void DownloadProgressDialog::setState(State next) {
  // An unchanged text, such as a repeated progress report, sends no signal.
  if (next == state) return;
  state = std::move(next);
  emit messageChanged();
}

void DownloadProgressDialog::setMessage(QString next) {
  setState({.message = std::move(next)});
}

void DownloadProgressDialog::start() {
  const bool needsUpdate = downloader.needsUpdate();
  LogUtils::i(QStringLiteral("DownloadProgress"), QStringLiteral("start"),
              QStringLiteral("start, needsUpdate ") +
                  (needsUpdate ? QStringLiteral("true") : QStringLiteral("false")));
  if (needsUpdate) {
    detach(download());
  } else {
    // Closing goes through the dialog model, so the opener learns of it from the same
    // closeRequested signal as for other closings.
    dialogModel.close();
  }
}

OwnedTask<> DownloadProgressDialog::download() {
  // The outcome arrives through the callbacks.
  const DownloadResult ignored = co_await downloader.download();
  (void)ignored;
}

void DownloadProgressDialog::pressAbort() {
  LogUtils::i(QStringLiteral("ProjectDownloader"), QStringLiteral("cancel"),
              QStringLiteral("点击中止按钮"));
  cancel(true);
}

void DownloadProgressDialog::cancel(bool close) {
  if (isCancelled) return;
  // Set before the calls out: a failure reported while the downloader stops is then ignored, and a
  // destructor run that follows from onCancel does not report twice.
  isCancelled = true;
  downloader.cancel();
  if (callbacks.onCancel) callbacks.onCancel(close);
}

}  // namespace veyrun

#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "utils/OwnedTask.h"
#include "widgets/dialog/BaseDialog.h"

namespace veyrun {

class ProjectDownloader;

// What the opener hears of a scanner download.
struct DownloadProgressCallbacks {
  std::function<void()> onSuccess;
  // Once: the download was aborted, failed and was dismissed, or the dialog went away;
  // `close` asks the opener to close the dialog.
  std::function<void(bool close)> onCancel;
};

// The modal dialog in which the download of a scanner's projects runs: "Sync Project", one
// line of progress and "Abort". start() starts the download the downloader has prepared, or
// closes the dialog when there is nothing to download. UI thread only.
class DownloadProgressDialog : public QObject, public TaskOwner {
  Q_OBJECT
  // DownloadProgressDialog.qml is the dialog's own QML type.
  QML_NAMED_ELEMENT(DownloadProgressDialogModel)
  QML_UNCREATABLE("opened by the project list")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  // The button and key handling of the standard dialog: not dismissable, no confirm.
  Q_PROPERTY(veyrun::BaseDialog* dialog READ dialog CONSTANT)

 public:
  DownloadProgressDialog(ProjectDownloader& downloader, DownloadProgressCallbacks callbacks,
                         QObject* parent = nullptr);
  ~DownloadProgressDialog() override;

  void start();
  // "Abort": stops the download once, or dismisses a failed one.
  Q_INVOKABLE void pressAbort();

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString message() const { return state.message; }
  [[nodiscard]] BaseDialog* dialog() { return &dialogModel; }

 signals:
  void messageChanged();

 private:
  struct State {
    QString message;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void setMessage(QString next);
  void cancel(bool close);
  [[nodiscard]] OwnedTask<> download();

  ProjectDownloader& downloader;
  DownloadProgressCallbacks callbacks;
  BaseDialog dialogModel;
  State state;
  bool isCancelled = false;
};

}  // namespace veyrun

#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "model/project/Project.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/BaseDialog.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class ProjectSyncHelper;

// What the opener hears of a synchronisation run.
struct SyncProgressCallbacks {
  // Progress of the upload phase; awaited.
  std::function<QCoro::Task<>(int remaining, int total)> onUpdate;
  // The run was stopped; `close` asks the opener to close the dialog.
  std::function<void(bool close)> onCancel;
  // Once per run.
  std::function<void()> onSuccess;
  std::function<void()> onFail;
};

// The modal dialog in which one synchronisation run takes place: a heading, a status line and
// "Abort". The run starts with start(); destroying the dialog before success stops it. The
// opener closes it (dialog()->close()). UI thread only.
class SyncProgressDialog : public QObject, public TaskOwner {
  Q_OBJECT
  // SyncProgressDialog.qml is the dialog's own QML type.
  QML_NAMED_ELEMENT(SyncProgressDialogModel)
  QML_UNCREATABLE("opened by the project list")
  Q_PROPERTY(QString heading READ heading NOTIFY stateChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
  // The button and key handling of the standard dialog: not dismissable, no confirm.
  Q_PROPERTY(veyrun::BaseDialog* dialog READ dialog CONSTANT)

 public:
  SyncProgressDialog(ProjectSyncHelper& helper, TimerSource& timers, std::vector<Project> projects,
                     SyncProgressCallbacks callbacks, QObject* parent = nullptr);
  ~SyncProgressDialog() override;

  // Registers the progress listener and starts the run without waiting for it.
  void start();
  // "Abort".
  Q_INVOKABLE void pressAbort();

  [[nodiscard]] QString heading() const;
  [[nodiscard]] QString statusText() const;
  [[nodiscard]] BaseDialog* dialog() { return &dialogModel; }
  [[nodiscard]] bool isSuccess() const { return state.isSuccess; }

 signals:
  void stateChanged();

 private:
  struct State {
    int remaining = 0;
    int total = 0;
    bool isSyncing = false;
    bool isUploading = false;
    bool isCanceling = false;  // "Abort" was pressed less than a second ago
    bool isCanceled = false;
    bool isSuccess = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  [[nodiscard]] OwnedTask<> startSync();
  [[nodiscard]] OwnedTask<> update(int remaining, int total);
  void success();
  void error();
  void cancel(bool close);

  ProjectSyncHelper& helper;
  TimerSource& timers;
  std::vector<Project> projects;
  SyncProgressCallbacks callbacks;
  BaseDialog dialogModel;
  State state;
  bool successReported = false;
  std::optional<TimerSource::Handle> cancelingTimer;
};

namespace qml {

// The dialog state both progress dialogs bind to, so the screens' QML knows its members.
struct BaseDialogForeign {
  Q_GADGET
  QML_FOREIGN(veyrun::BaseDialog)
  QML_ANONYMOUS
};

}  // namespace qml
}  // namespace veyrun

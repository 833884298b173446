#pragma once

#include <chrono>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDevice.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/service/WebDavHelper.h"
#include "slam/src/rtk/RtkProjectionConfig.h"
#include "ui/slam/control/OrientedFileTarget.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

struct OrientedFileRetry {
  std::chrono::milliseconds interval{1000};
  // Attempts to read the project path before the operator is told.
  int maxAttempts = 60;
};

// Writes a job's projection as "oriented.txt" into the project folder the scanner reports once
// the job has started, asking again every interval until a path comes, the attempts run out,
// the link drops or `stop` is called. A failure is logged and toasted. UI thread only.
class OrientedFileWriter : public QObject, public TaskOwner {
  Q_OBJECT

 public:
  OrientedFileWriter(TimerSource& timers, ToastLayer& toasts, WebDavSettings webDav,
                     OrientedFileRetry retry = {}, QObject* parent = nullptr);
  ~OrientedFileWriter() override;

  void start(QPointer<SlamDevice> device, RtkProjectionConfig config);
  // Ends a pending write; `tell` toasts the failure.
  void stop(bool tell);
  [[nodiscard]] bool isPending() const { return pending; }
  // Pending and between two attempts: the last answer is taken, the next ask is timed.
  [[nodiscard]] bool isWaitingToRetry() const { return pending && retryTimer.has_value(); }

 private:
  OwnedTask<> attempt(QPointer<SlamDevice> device, RtkProjectionConfig config, int number);
  OwnedTask<> write(QPointer<SlamDevice> device, RtkProjectionConfig config, QString path);
  void fail(const QString& why);

  TimerSource& timers;
  ToastLayer& toasts;
  WebDavSettings webDav;
  OrientedFileRetry retry;
  std::optional<TimerSource::Handle> retryTimer;
  bool pending = false;
  // Bumped by every start and stop, so an answer of an ended write changes nothing.
  int generation = 0;
};

}  // namespace veyrun

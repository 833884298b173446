#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {
class SlamCalibTool;
class SlamDevice;
}  // namespace veyrun

namespace veyrun::work {

// The calibration version line of a status dialog: read from the scanner's file service, and
// read again 2 s after a failure until it succeeds or the dialog closes. A scanner without a
// serial number is never read. UI thread only; tool, timers and device must outlive it.
class CalibVersionRead : public QObject, public TaskOwner {
  Q_OBJECT

 public:
  CalibVersionRead(SlamDevice& device, SlamCalibTool& tool, TimerSource& timers,
                   QObject* parent = nullptr);
  ~CalibVersionRead() override;

  // "None" until a read finds a version above 0.
  [[nodiscard]] const QString& text() const { return versionText; }
  void start();
  // The dialog closed: a pending retry is dropped and no read starts any more.
  void stop();

  // A current version above 0 as its number, anything else "None".
  [[nodiscard]] static QString textOf(qint64 currentVersion);

 signals:
  void changed();

 private:
  OwnedTask<> readOnce();

  SlamDevice& device;
  SlamCalibTool& tool;
  TimerSource& timers;
  QString versionText = QStringLiteral("None");
  std::optional<TimerSource::Handle> retry;
  bool stopped = false;
  bool reading = false;
};

}  // namespace veyrun::work

#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "slam/status_dialog/StatusViewDeps.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {
class SlamSeries2nd;
}

namespace veyrun::work {

class CalibVersionRead;
class SlamStatusMainController;

// The status dialog of a second-generation scanner: the header with the firmware and
// calibration versions, read again every 2 s until they answer or the dialog closes, and as
// body the main status view while the scanner is connected, else its identity. The choice is
// made at each rebuild; the dialog does not watch the connection itself.
// UI thread only; the device and the deps must outlive it.
class SlamGen2StatusController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the work page opens the status dialog")
  Q_MOC_INCLUDE("slam/status_dialog/SlamStatusMainController.h")
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString firmwareText READ firmwareText NOTIFY changed)
  Q_PROPERTY(QString calibText READ calibText NOTIFY changed)
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
  // The identity rows shown while not connected.
  Q_PROPERTY(QVariantList identity READ identity NOTIFY changed)
  Q_PROPERTY(veyrun::work::SlamStatusMainController* main READ main NOTIFY changed)
  Q_PROPERTY(bool isClosed READ isClosed NOTIFY changed)

 public:
  SlamGen2StatusController(SlamSeries2nd& device, StatusViewDeps deps, bool logEnabled,
                           std::function<void(bool)> onLogChanged, QObject* parent = nullptr);
  ~SlamGen2StatusController() override;

  // Starts the calibration and version reads and builds the body.
  void onInit();
  // Ends the retries and the main status view.
  void onClose();

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString firmwareText() const;
  [[nodiscard]] QString calibText() const;
  [[nodiscard]] bool isConnected() const { return connectedAtBuild; }
  [[nodiscard]] QVariantList identity() const;
  [[nodiscard]] SlamStatusMainController* main() const;
  [[nodiscard]] SlamStatusMainController* mainView() const { return body.get(); }
  [[nodiscard]] bool isClosed() const { return closed; }

  // Builds the dialog again (as the work page does): the connection decides the body now.
  Q_INVOKABLE void rebuild();
  // The close icon.
  Q_INVOKABLE void close();

 signals:
  void changed();
  void closeRequested();

 private:
  OwnedTask<> readVersion();
  void dropBody();

  SlamSeries2nd& device;
  StatusViewDeps deps;
  bool logEnabled;
  std::function<void(bool)> onLogChanged;
  CalibVersionRead* calib;
  std::unique_ptr<SlamStatusMainController> body;
  std::optional<TimerSource::Handle> versionRetry;
  bool connectedAtBuild = false;
  bool closed = false;
};

}  // namespace veyrun::work

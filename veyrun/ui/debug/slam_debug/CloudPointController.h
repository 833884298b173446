#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDeviceStore.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class ToastService;

// The point-cloud transfer page: switches the scanner's point-cloud sending on and off and
// shows the flag as the scanner accepted it. The scanner is the one current when the page
// was built. UI thread only; the toasts outlive it.
class CloudPointController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DiagnosticsPages for the transfer page")
  Q_PROPERTY(bool transferOn READ transferOn NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)

 public:
  CloudPointController(SlamDevicePtr device, ToastService& toasts, QObject* parent = nullptr);

  [[nodiscard]] bool transferOn() const { return state.on; }
  [[nodiscard]] QString statusText() const {
    return QStringLiteral("传输状态:") +
           (state.on ? QStringLiteral("true") : QStringLiteral("false"));
  }

  Q_INVOKABLE void open() { static_cast<void>(setCloudPointState(true)); }
  Q_INVOKABLE void close() { static_cast<void>(setCloudPointState(false)); }
  // Changes the flag and toasts only when the scanner accepted.
  OwnedTask<> setCloudPointState(bool wanted);

 signals:
  void changed();

 private:
  struct State {
    bool on = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  SlamDevicePtr device;
  ToastService& toasts;
  State state;
};

}  // namespace veyrun

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDeviceStore.h"
#include "utils/OwnedTask.h"

namespace veyrun {

// The device home's delete selection: the selected serials in the order chosen, each once,
// and whether the home is selecting. UI thread only.
class MultiselectController : public QObject, public TaskOwner {
  Q_OBJECT
  Q_PROPERTY(QStringList selectedSns READ selectedSns NOTIFY stateChanged)
  Q_PROPERTY(bool isSelecting READ isSelecting NOTIFY stateChanged)

 public:
  static constexpr const char* registryName = "MultiselectController";

  using QObject::QObject;

  [[nodiscard]] const QStringList& selectedSns() const { return state.selectedSns; }
  [[nodiscard]] bool isSelecting() const { return state.isSelecting; }

  Q_INVOKABLE void enter();
  Q_INVOKABLE void exit();
  Q_INVOKABLE void toggle(const QString& sn);
  Q_INVOKABLE bool isChecked(const QString& sn) const { return state.selectedSns.contains(sn); }
  // Deletes the selected scanners in order; the first failure ends it and is answered, the
  // deletions before it stay done.
  [[nodiscard]] OwnedTask<DeviceStoreResult<void>> deleteDevices(SlamDeviceStore& store);

 signals:
  void stateChanged();

 private:
  struct State {
    QStringList selectedSns;
    bool isSelecting = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  State state;
};

}  // namespace veyrun

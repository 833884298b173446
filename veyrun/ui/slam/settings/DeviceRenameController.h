#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>
#include "utils/OwnedTask.h"

namespace veyrun {

class SlamDevice;
class SlamDeviceStore;
class ToastLayer;

// The rename dialog of the work page settings menu: the name being typed, checked only on
// confirm; a valid name is written to the device table and the dialog closes once the write
// has finished. A failed write keeps the dialog open with a toast. UI thread only.
class DeviceRenameController final : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("WorkPageParts opens it")
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY stateChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)

 public:
  // Writes the name to the device's row; false when the table refused it.
  using WriteName = std::function<QCoro::Task<bool>(QString name)>;

  DeviceRenameController(QString currentName, WriteName write, ToastLayer& toasts,
                         QObject* parent = nullptr);

  // The production write: the store's "name" column of the device's row.
  [[nodiscard]] static WriteName storeWriter(SlamDeviceStore& store,
                                             std::shared_ptr<SlamDevice> device);

  // The message a name gets, by its length in UTF-16 units; none when it is valid.
  [[nodiscard]] static std::optional<QString> validationError(const QString& name);

  [[nodiscard]] QString name() const { return state.name; }
  void setName(const QString& next);
  [[nodiscard]] QString errorText() const { return state.errorText; }
  [[nodiscard]] bool busy() const { return state.busy; }

  Q_INVOKABLE void confirm();

 signals:
  void stateChanged();
  // The name was written; the dialog closes.
  void done();

 private:
  struct State {
    QString name;
    QString errorText;
    bool busy = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  OwnedTask<> runWrite(QString name);

  WriteName write;
  ToastLayer& toasts;
  State state;
};

}  // namespace veyrun

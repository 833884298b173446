#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "kavo/ui/settings/cors/MountPointDialogs.h"
#include "ui/settings/rtk/RtkSettingsBloc.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {
class ModalLayer;
}  // namespace kavo

namespace veyrun {

class ToastService;

// What the scanner's RTK settings form binds to: the controller's state as texts and flags,
// the operator's actions as events, and the controller's notifications as toasts, the
// mount-point picker and the account's texts. Made for a page and gone with it; the
// controller is closed then. UI thread only.
class CorsSettingFormState final : public QObject, public veyrun::TaskOwner {
  Q_OBJECT
  // The NTRIP status panel's controller; null when there is none.
  Q_PROPERTY(QObject* status READ status CONSTANT)
  // {"value": -1, "text": "custom", "add": true}, then {"value": i, "text": name} per server.
  Q_PROPERTY(QVariantList serverItems READ serverItems NOTIFY stateChanged)
  Q_PROPERTY(QString currentServerName READ currentServerName NOTIFY stateChanged)
  Q_PROPERTY(QString addressText READ addressText NOTIFY stateChanged)
  Q_PROPERTY(QString usernameText READ usernameText NOTIFY fieldsChanged)
  Q_PROPERTY(QString passwordText READ passwordText NOTIFY fieldsChanged)
  Q_PROPERTY(QString accountHint READ accountHint CONSTANT)
  Q_PROPERTY(QString mountPoint READ mountPoint NOTIFY stateChanged)
  Q_PROPERTY(bool isGetting READ isGetting NOTIFY stateChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)

 public:
  struct Deps {
    std::unique_ptr<RtkSettingsBloc> bloc;
    ToastService& toasts;
    kavo::ModalLayer& modal;
    // Opens the module's page for adding a CORS server.
    std::function<void()> openServerAdd;
    // The status panel's controller, made with the form as its parent; may be empty.
    std::function<QObject*(QObject* parent)> makeStatus = {};
  };

  explicit CorsSettingFormState(Deps deps, QObject* parent = nullptr);
  ~CorsSettingFormState() override;

  [[nodiscard]] QObject* status() const { return statusPanel; }
  [[nodiscard]] QVariantList serverItems() const;
  [[nodiscard]] QString currentServerName() const;
  [[nodiscard]] QString addressText() const;
  [[nodiscard]] QString usernameText() const { return usernameField; }
  [[nodiscard]] QString passwordText() const { return passwordField; }
  [[nodiscard]] QString accountHint() const;
  [[nodiscard]] QString mountPoint() const;
  [[nodiscard]] bool isGetting() const { return bloc().state().isGetting(); }
  [[nodiscard]] bool canSave() const;
  [[nodiscard]] RtkSettingsBloc& bloc() const { return *deps.bloc; }
  // The picker's content while it is open.
  [[nodiscard]] kavo::MountPointSelectContentState* picker() const { return pickerContent; }

  // -1 is "custom": it opens the add-server page and chooses nothing.
  Q_INVOKABLE void chooseServer(int value);
  Q_INVOKABLE void editUsername(const QString& text);
  Q_INVOKABLE void editPassword(const QString& text);
  // The mount-point row: a fetch without a chosen row, else the picker.
  Q_INVOKABLE void tapMountPoint();
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void save();

 Q_SIGNALS:
  void stateChanged();
  void fieldsChanged();

 private:
  void onNotice(const CorsNotification& notice);
  void showMountPointDialog();

  Deps deps;
  QObject* statusPanel = nullptr;
  QString usernameField;
  QString passwordField;
  QPointer<kavo::MountPointSelectContentState> pickerContent;
  Subscription states;
  Subscription notices;
};

}  // namespace veyrun

#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "kavo/ui/settings/cors/CorsSettingsBloc.h"
#include "kavo/ui/status/NtripStatusController.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace veyrun {
class Navigator;
class ToastService;
}  // namespace veyrun

namespace kavo {

class ModalLayer;
class MountPointHistorySelectContentState;
class MountPointSelectContentState;

namespace cors_settings {

// What the CORS settings page's form binds to: the controller's state as texts and flags, the
// operator's actions as events, and the controller's notifications as toasts, the mount-point
// dialog and the account's texts. Made for a page and gone with it; the controller is closed
// then. UI thread only.
class CorsSettingFormState final : public QObject, public veyrun::TaskOwner {
  Q_OBJECT
  Q_PROPERTY(QObject* status READ status CONSTANT)
  // {"value": -1, "text": "custom", "add": true}, then {"value": i, "text": name} per server.
  Q_PROPERTY(QVariantList serverItems READ serverItems NOTIFY stateChanged)
  Q_PROPERTY(QString currentServerName READ currentServerName NOTIFY stateChanged)
  Q_PROPERTY(QString addressText READ addressText NOTIFY stateChanged)
  // The account fields' texts: the operator's edits, or a loaded account.
  Q_PROPERTY(QString usernameText READ usernameText NOTIFY fieldsChanged)
  Q_PROPERTY(QString passwordText READ passwordText NOTIFY fieldsChanged)
  Q_PROPERTY(QString mountPointText READ mountPointText NOTIFY fieldsChanged)
  Q_PROPERTY(QString accountHint READ accountHint CONSTANT)
  Q_PROPERTY(bool manualMode READ manualMode NOTIFY stateChanged)
  Q_PROPERTY(QString selectedMountPoint READ selectedMountPoint NOTIFY stateChanged)
  Q_PROPERTY(bool isGetting READ isGetting NOTIFY stateChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)

 public:
  struct Deps {
    std::unique_ptr<CorsSettingsBloc> bloc;
    KavoRepository& receivers;
    KavoConfigManager& configs;
    veyrun::ToastService& toasts;
    ModalLayer& modal;
    // Opens the server-add page with its slide-in route.
    std::function<void()> openServerAdd;
  };

  explicit CorsSettingFormState(Deps deps, QObject* parent = nullptr);
  ~CorsSettingFormState() override;

  [[nodiscard]] QObject* status() { return &ntripStatus; }
  [[nodiscard]] QVariantList serverItems() const;
  [[nodiscard]] QString currentServerName() const;
  [[nodiscard]] QString addressText() const;
  [[nodiscard]] QString usernameText() const { return usernameField; }
  [[nodiscard]] QString passwordText() const { return passwordField; }
  [[nodiscard]] QString mountPointText() const { return mountPointField; }
  [[nodiscard]] QString accountHint() const;
  [[nodiscard]] bool manualMode() const;
  [[nodiscard]] QString selectedMountPoint() const;
  [[nodiscard]] bool isGetting() const { return bloc().state().isGetting(); }
  [[nodiscard]] bool canSave() const;
  [[nodiscard]] CorsSettingsBloc& bloc() const { return *deps.bloc; }
  // The mount-point dialog's or history dialog's content while one is open.
  [[nodiscard]] MountPointSelectContentState* mountPointDialog() const { return selectDialog; }
  [[nodiscard]] MountPointHistorySelectContentState* historyDialog() const {
    return historyContent;
  }

  // -1 is "custom": it opens the server-add page and chooses nothing.
  Q_INVOKABLE void chooseServer(int value);
  Q_INVOKABLE void editUsername(const QString& text);
  Q_INVOKABLE void editPassword(const QString& text);
  Q_INVOKABLE void chooseMode(bool manual);
  Q_INVOKABLE void editMountPoint(const QString& text);
  // The auto select row: a fetch without a chosen row, else the dialog.
  Q_INVOKABLE void tapSelect();
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void save();
  Q_INVOKABLE void openHistory();

 Q_SIGNALS:
  void stateChanged();
  void fieldsChanged();

 private:
  void onState(const CorsSettingsState& state);
  void onNotice(const CorsNotification& notice);
  void showMountPointDialog();

  Deps deps;
  NtripStatusController ntripStatus;
  QString usernameField;
  QString passwordField;
  QString mountPointField;
  QPointer<MountPointSelectContentState> selectDialog;
  QPointer<MountPointHistorySelectContentState> historyContent;
  veyrun::Subscription states;
  veyrun::Subscription notices;
};

}  // namespace cors_settings
}  // namespace kavo

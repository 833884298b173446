#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "kavo/ui/settings/cors/CorsFormBloc.h"
#include "kavo/ui/settings/cors/MountPointDialogs.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace veyrun {
class ToastService;
}  // namespace veyrun

namespace kavo {

class ModalLayer;

// What a CORS form binds to on either page: the controller's fields as texts and flags, the
// operator's actions as events, and the controller's notifications as toasts, the mount-point
// dialog and the account's texts. A page's form adds its mount-point row and its status panel.
// Made for a page and gone with it; the controller is closed then. UI thread only.
class CorsFormModel : public QObject, public veyrun::TaskOwner {
  Q_OBJECT
  // The base of the pages' form states, known to QML only through them.
  QML_ANONYMOUS
  // The NTRIP status panel's controller; null when there is none.
  Q_PROPERTY(QObject* status READ status CONSTANT)
  // {"value": -1, "text": "custom", "add": true}, then {"value": i, "text": name} per server.
  Q_PROPERTY(QVariantList serverItems READ serverItems NOTIFY stateChanged)
  Q_PROPERTY(QString currentServerName READ currentServerName NOTIFY stateChanged)
  Q_PROPERTY(QString addressText READ addressText NOTIFY stateChanged)
  // The account fields' texts: the operator's edits, or a loaded account.
  Q_PROPERTY(QString usernameText READ usernameText NOTIFY fieldsChanged)
  Q_PROPERTY(QString passwordText READ passwordText NOTIFY fieldsChanged)
  Q_PROPERTY(QString accountHint READ accountHint CONSTANT)
  Q_PROPERTY(bool isGetting READ isGetting NOTIFY stateChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)

 public:
  struct Deps {
    std::unique_ptr<CorsFormControl> control;
    veyrun::ToastService& toasts;
    ModalLayer& modal;
    // Opens the module's page for adding a CORS server.
    std::function<void()> openServerAdd;
  };

  ~CorsFormModel() override;

  [[nodiscard]] QObject* status() const { return statusPanel; }
  [[nodiscard]] QVariantList serverItems() const;
  [[nodiscard]] QString currentServerName() const;
  [[nodiscard]] QString addressText() const;
  [[nodiscard]] QString usernameText() const { return usernameField; }
  [[nodiscard]] QString passwordText() const { return passwordField; }
  [[nodiscard]] QString accountHint() const;
  [[nodiscard]] bool isGetting() const { return fields().isGetting(); }
  [[nodiscard]] bool canSave() const;
  // The mount-point dialog's content while it is open.
  [[nodiscard]] MountPointSelectContentState* mountPointDialog() const { return selectContent; }

  // -1 is "custom": it opens the add-server page and chooses nothing.
  Q_INVOKABLE void chooseServer(int value);
  Q_INVOKABLE void editUsername(const QString& text);
  Q_INVOKABLE void editPassword(const QString& text);
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void save();

 Q_SIGNALS:
  void stateChanged();
  void fieldsChanged();

 protected:
  CorsFormModel(Deps deps, QObject* parent);

  // Starts the controller; a page's form calls it once its own parts are made.
  void start();
  [[nodiscard]] const CorsFormFields& fields() const { return deps.control->fields(); }
  [[nodiscard]] CorsFormControl& control() const { return *deps.control; }
  void setStatus(QObject* panel) { statusPanel = panel; }
  // The auto mount-point row: a fetch without a chosen row, else the dialog.
  void selectOrFetch();
  // A modal dialog of the module with `content` in it; the content goes with the dialog.
  void showContentDialog(const QString& title, const QUrl& source, QObject* content,
                         std::function<void()> onConfirm);
  [[nodiscard]] ModalLayer& modal() const { return deps.modal; }
  // Each new state of the controller.
  virtual void onFields(const CorsFormFields& state);

 private:
  void onNotice(const CorsNotification& notice);
  void showMountPointDialog();

  Deps deps;
  QObject* statusPanel = nullptr;
  QString usernameField;
  QString passwordField;
  QPointer<MountPointSelectContentState> selectContent;
  // The content of whichever dialog is open; the form closes it when it goes.
  QPointer<QObject> modalContent;
  veyrun::Subscription states;
  veyrun::Subscription notices;
};

}  // namespace kavo

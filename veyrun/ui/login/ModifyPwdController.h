#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "api/ApiAuth.h"
#include "ui/login/RegisterController.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// The change-password screen: the old password and the new one twice for the signed-in user's
// phone number or e-mail address; a success signs the user out for a fresh sign-in. One
// request at a time. UI thread only.
class ModifyPwdController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AccountPages for its page")
  Q_PROPERTY(QString account READ account NOTIFY stateChanged)
  Q_PROPERTY(bool showModeSwitch READ showModeSwitch CONSTANT)
  Q_PROPERTY(QString modeSwitchText READ modeSwitchText NOTIFY stateChanged)
  Q_PROPERTY(QString oldPassword READ oldPassword NOTIFY stateChanged)
  Q_PROPERTY(QString password READ password NOTIFY stateChanged)
  Q_PROPERTY(QString confirmation READ confirmation NOTIFY stateChanged)
  Q_PROPERTY(QString oldPasswordError READ oldPasswordError NOTIFY stateChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
  Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY stateChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)

 public:
  explicit ModifyPwdController(AccountScreenDeps deps, QObject* parent = nullptr);
  ~ModifyPwdController() override;

  [[nodiscard]] QString account() const;
  [[nodiscard]] bool showModeSwitch() const { return !phoneMissing && !emailMissing; }
  [[nodiscard]] QString modeSwitchText() const;
  [[nodiscard]] QString oldPassword() const { return state.oldTyped; }
  [[nodiscard]] QString password() const { return state.newTyped; }
  [[nodiscard]] QString confirmation() const { return state.confirmTyped; }
  [[nodiscard]] QString oldPasswordError() const;
  [[nodiscard]] QString passwordError() const;
  [[nodiscard]] QString confirmationError() const;
  [[nodiscard]] bool busy() const { return state.sending; }

  Q_INVOKABLE void setOldPassword(const QString& text);
  Q_INVOKABLE void setPassword(const QString& text);
  Q_INVOKABLE void setConfirmation(const QString& text);
  Q_INVOKABLE void toggleMode();
  Q_INVOKABLE void confirm();

 Q_SIGNALS:
  void stateChanged();
  void unfocusRequested();

 private:
  struct State {
    // The shared layout's mode, as this screen set it.
    bool byPhone = true;
    QString oldTyped;
    QString newTyped;
    QString confirmTyped;
    bool showErrors = false;
    bool sending = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void change();
  // Not owned by the screen: a password the server changed must end in a sign-out even when
  // the screen went while the answer was out.
  static QCoro::Task<> changeAside(QPointer<ModifyPwdController> self, AccountScreenDeps kept,
                                   api::AccountId account, QString oldTyped, QString newTyped);
  // 500 ms later: signed out, and the sign-in screen in this one's place.
  void signOutSoon();
  static void startSignOut(AccountScreenDeps deps, QPointer<ModifyPwdController> screen);
  static QCoro::Task<> signOut(AccountScreenDeps deps, QPointer<ModifyPwdController> screen);

  AccountScreenDeps deps;
  bool phoneMissing;
  bool emailMissing;
  State state;
  bool signingOut = false;
};

}  // namespace veyrun

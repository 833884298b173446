#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "api/ApiAuth.h"
#include "ui/login/AccountPhoneEntry.h"
#include "ui/login/RegisterController.h"
#include "utils/OwnedTask.h"
#include "widgets/ValidateCodeSuffixController.h"

namespace veyrun {

// The argument of "/resetPassword": what the code was checked for.
struct ModifyPwdParams {
  std::optional<PhoneNumber> phone;
  QString code;
  std::optional<QString> email;
};

// The forgotten-password screen: the phone number or e-mail address the code goes to.
class ForgetController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AccountPages for its page")
  Q_MOC_INCLUDE("widgets/intl_input_phone_number/src/widgets/InputWidgetState.h")
  Q_PROPERTY(veyrun::InputWidgetState* phoneInput READ phoneInput CONSTANT)
  Q_PROPERTY(QString emailError READ emailError NOTIFY stateChanged)
  Q_PROPERTY(QString prompt READ prompt NOTIFY stateChanged)
  Q_PROPERTY(QString modeSwitchText READ modeSwitchText NOTIFY stateChanged)

 public:
  explicit ForgetController(AccountScreenDeps deps, QObject* parent = nullptr);
  ~ForgetController() override;

  [[nodiscard]] InputWidgetState* phoneInput() const;
  [[nodiscard]] QString emailError() const;
  [[nodiscard]] QString prompt() const;
  [[nodiscard]] QString modeSwitchText() const;

  Q_INVOKABLE void setEmail(const QString& text);
  Q_INVOKABLE void toggleMode();
  // "next step": "/validateCode" with {"phone"} or {"email"} when the field passes.
  Q_INVOKABLE void next();

 Q_SIGNALS:
  void stateChanged();
  void unfocusRequested();

 private:
  struct State {
    // The shared layout's mode and e-mail text, as this screen set them.
    bool byPhone = true;
    QString email;
    bool emailTouched = false;
    bool showErrors = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  AccountScreenDeps deps;
  AccountPhoneEntry phone;
  State state;
};

// The code screen: has the code sent, then checked, and leads to the new password.
class ValidateController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AccountPages for its page")
  Q_PROPERTY(QString address READ address CONSTANT)
  Q_PROPERTY(QString code READ code NOTIFY stateChanged)
  Q_PROPERTY(QString codeError READ codeError NOTIFY stateChanged)
  Q_PROPERTY(veyrun::ValidateCodeSuffixController* sendButton READ sendButton CONSTANT)

 public:
  // argument: {"phone": a PhoneNumber} or {"email": text}, or none.
  ValidateController(AccountScreenDeps deps, const QVariant& argument, QObject* parent = nullptr);
  ~ValidateController() override;

  [[nodiscard]] QString address() const;
  [[nodiscard]] QString code() const { return state.typed; }
  [[nodiscard]] QString codeError() const;
  [[nodiscard]] ValidateCodeSuffixController* sendButton() const;
  [[nodiscard]] ValidateCodeSuffixController& sender() const { return *suffix; }

  Q_INVOKABLE void setCode(const QString& text);
  Q_INVOKABLE void next();
  // The send step: true when a code went out.
  [[nodiscard]] OwnedTask<tl::expected<bool, QString>> sendCode();

 Q_SIGNALS:
  void stateChanged();
  void unfocusRequested();

 private:
  struct State {
    QString typed;
    bool touched = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  [[nodiscard]] api::AccountId account() const;
  OwnedTask<> check();

  AccountScreenDeps deps;
  std::optional<PhoneNumber> phone;
  std::optional<QString> email;
  ValidateCodeStatus status = ValidateCodeStatus::beforeSend;
  State state;
  bool checking = false;
  ValidateCodeSuffixController* suffix;
};

// The new-password screen: sets it with the checked code, then back to sign-in.
class PasswordController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AccountPages for its page")
  Q_PROPERTY(QString password READ password NOTIFY stateChanged)
  Q_PROPERTY(QString confirmation READ confirmation NOTIFY stateChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
  Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY stateChanged)

 public:
  // argument: a ModifyPwdParams, or none.
  PasswordController(AccountScreenDeps deps, const QVariant& argument, QObject* parent = nullptr);
  ~PasswordController() override;

  [[nodiscard]] QString password() const { return state.newPassword; }
  [[nodiscard]] QString confirmation() const { return state.confirmed; }
  [[nodiscard]] QString passwordError() const;
  [[nodiscard]] QString confirmationError() const;

  Q_INVOKABLE void setPassword(const QString& text);
  Q_INVOKABLE void setConfirmation(const QString& text);
  Q_INVOKABLE void confirm();

 Q_SIGNALS:
  void stateChanged();
  void unfocusRequested();

 private:
  struct State {
    QString newPassword;
    QString confirmed;
    bool passwordTouched = false;
    bool confirmationTouched = false;
    bool showErrors = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  OwnedTask<> reset();

  AccountScreenDeps deps;
  ModifyPwdParams params;
  State state;
  bool resetting = false;
};

}  // namespace veyrun

Q_DECLARE_METATYPE(veyrun::ModifyPwdParams)

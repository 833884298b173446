#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "ui/login/AccountFormController.h"
#include "utils/OwnedTask.h"
#include "widgets/ValidateCodeSuffixController.h"

namespace veyrun {

class TimerSource;
class ToastService;
class ValidateCodeSuffixController;

// What the account screens beyond sign-in work with; all outlive the screens.
struct AccountScreenDeps {
  Navigator& navigator;
  OvDialog& dialogs;
  Global& global;
  LoginPageLayout& layout;
  PhoneNumberUtil phoneUtil;
  ToastService& toasts;
  TimerSource& timers;
};

// The sign-up screen's view: the shared account form, the password again, the code with its
// "Send" count-down and the sign-up itself. One sign-up request at a time. Made per opening of
// the screen, owned by its page. UI thread only.
class RegisterController : public veyrun::AccountFormController {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AccountPages for its page")
  Q_PROPERTY(bool registering READ registering NOTIFY stateChanged)
  Q_PROPERTY(QString confirmation READ confirmation NOTIFY stateChanged)
  Q_PROPERTY(QString code READ code NOTIFY stateChanged)
  Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY stateChanged)
  Q_PROPERTY(QString codeError READ codeError NOTIFY stateChanged)
  Q_PROPERTY(veyrun::ValidateCodeSuffixController* sendButton READ sendButton CONSTANT)

 public:
  explicit RegisterController(AccountScreenDeps deps, QObject* parent = nullptr);
  ~RegisterController() override;

  [[nodiscard]] bool registering() const { return state.registering; }
  [[nodiscard]] QString confirmation() const { return state.confirmation; }
  [[nodiscard]] QString code() const { return state.code; }
  [[nodiscard]] QString confirmationError() const;
  [[nodiscard]] QString codeError() const;
  [[nodiscard]] ValidateCodeSuffixController* sendButton() const;
  [[nodiscard]] ValidateCodeSuffixController& sender() const { return *suffix; }

  Q_INVOKABLE void setTablet(bool tablet);
  Q_INVOKABLE void setConfirmation(const QString& text);
  Q_INVOKABLE void setCode(const QString& text);
  // "Sign in": back to the screen below.
  Q_INVOKABLE void signIn();
  Q_INVOKABLE void tapRegister();

  // The send action of "Send": true when a code was asked for successfully.
  [[nodiscard]] OwnedTask<tl::expected<bool, QString>> beforeGetValidateCode();

 private:
  // The sign-up's own fields; the shared ones are the form's.
  struct State {
    bool registering = false;
    QString confirmation;
    QString code;
    bool confirmationTouched = false;
    bool codeTouched = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void setRegistering(bool registering);
  void toastTop(const QString& text);
  [[nodiscard]] bool formValid() const;
  OwnedTask<> runRegister();

  ToastService& toasts;
  TimerSource& timers;
  State state;
  ValidateCodeSuffixController* suffix;
};

}  // namespace veyrun

#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "utils/OwnedTask.h"
#include "widgets/intl_input_phone_number/src/utils/PhoneNumber.h"
#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberUtil.h"

namespace veyrun {

class Global;
class InputWidgetState;
class LoginPageLayout;
class Navigator;
class OvDialog;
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

// The sign-up screen's view: account (phone input or e-mail), password twice, the code with
// its "Send" count-down, the agreement tick and the sign-up itself. One sign-up request at a
// time. Made per opening of the screen, owned by its page. UI thread only.
class RegisterController : public QObject, public TaskOwner {
  Q_OBJECT
  Q_PROPERTY(bool agreed READ agreed NOTIFY stateChanged)
  Q_PROPERTY(bool isMobile READ isMobile NOTIFY stateChanged)
  Q_PROPERTY(bool registering READ registering NOTIFY stateChanged)
  Q_PROPERTY(QString password READ password NOTIFY stateChanged)
  Q_PROPERTY(QString confirmation READ confirmation NOTIFY stateChanged)
  Q_PROPERTY(QString code READ code NOTIFY stateChanged)
  Q_PROPERTY(QString emailError READ emailError NOTIFY stateChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
  Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY stateChanged)
  Q_PROPERTY(QString codeError READ codeError NOTIFY stateChanged)
  Q_PROPERTY(QObject* phoneInput READ phoneInput CONSTANT)
  Q_PROPERTY(QObject* sendButton READ sendButton CONSTANT)
  Q_PROPERTY(QString titleText READ titleText CONSTANT)
  Q_PROPERTY(QString description1 READ description1 CONSTANT)
  Q_PROPERTY(QString description2 READ description2 CONSTANT)
  Q_PROPERTY(QString appName READ appName CONSTANT)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)
  Q_PROPERTY(QString modeSwitchText READ modeSwitchText NOTIFY stateChanged)

 public:
  explicit RegisterController(AccountScreenDeps deps, QObject* parent = nullptr);
  ~RegisterController() override;

  [[nodiscard]] bool agreed() const { return state.agreed; }
  [[nodiscard]] bool isMobile() const { return state.isMobile; }
  [[nodiscard]] bool registering() const { return state.registering; }
  [[nodiscard]] QString password() const { return state.password; }
  [[nodiscard]] QString confirmation() const { return state.confirmation; }
  [[nodiscard]] QString code() const { return state.code; }
  [[nodiscard]] QString emailError() const;
  [[nodiscard]] QString passwordError() const;
  [[nodiscard]] QString confirmationError() const;
  [[nodiscard]] QString codeError() const;
  [[nodiscard]] QObject* phoneInput() const;
  [[nodiscard]] QObject* sendButton() const;
  [[nodiscard]] ValidateCodeSuffixController& sender() const { return *suffix; }
  [[nodiscard]] QString titleText() const;
  [[nodiscard]] QString description1() const;
  [[nodiscard]] QString description2() const;
  [[nodiscard]] QString appName() const;
  [[nodiscard]] QString versionText() const;
  [[nodiscard]] QString modeSwitchText() const;
  [[nodiscard]] const std::optional<PhoneNumber>& enteredNumber() const { return entered; }

  Q_INVOKABLE void setTablet(bool tablet);
  Q_INVOKABLE void setEmail(const QString& text);
  Q_INVOKABLE void setPassword(const QString& text);
  Q_INVOKABLE void setConfirmation(const QString& text);
  Q_INVOKABLE void setCode(const QString& text);
  Q_INVOKABLE void clickPrivacy(bool agreed);
  Q_INVOKABLE void toggleMode();
  Q_INVOKABLE void forgetPassword();
  // "Sign in": back to the screen below.
  Q_INVOKABLE void signIn();
  Q_INVOKABLE void tapRegister();

  // The send action of "Send": true when a code was asked for successfully.
  [[nodiscard]] OwnedTask<tl::expected<bool, QString>> beforeGetValidateCode();

 Q_SIGNALS:
  void stateChanged();
  void unfocusRequested();

 private:
  struct State {
    bool agreed = false;
    bool isMobile = true;
    bool registering = false;
    QString password;
    QString confirmation;
    QString code;
    bool emailTouched = false;
    bool passwordTouched = false;
    bool confirmationTouched = false;
    bool codeTouched = false;
    bool showAllErrors = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void makePhoneInput();
  void showAgreementDialog();
  void toastTop(const QString& text);
  [[nodiscard]] bool formValid() const;
  [[nodiscard]] QString dialCode() const;
  OwnedTask<> runRegister();

  AccountScreenDeps deps;
  State state;
  std::optional<PhoneNumber> entered;
  bool enteredValid = false;
  QPointer<InputWidgetState> input;
  ValidateCodeSuffixController* suffix;
};

}  // namespace veyrun

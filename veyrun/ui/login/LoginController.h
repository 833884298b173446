#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "utils/OwnedTask.h"
#include "widgets/intl_input_phone_number/src/utils/PhoneNumber.h"
#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberUtil.h"

namespace veyrun {

class Global;
class InputWidgetState;
class LoginPageLayout;
class Navigator;
class OvDialog;

// What the sign-in screen works with; all outlive the screen.
struct LoginDeps {
  Navigator& navigator;
  OvDialog& dialogs;
  Global& global;
  LoginPageLayout& layout;
  PhoneNumberUtil phoneUtil;
};

// The sign-in screen's view: the form (phone input or e-mail, password), the agreement tick,
// and the two-step sign-in with the user service, then the device cloud. Made per opening of
// the screen, owned by its page. UI thread only.
class LoginController : public QObject, public TaskOwner {
  Q_OBJECT
  Q_PROPERTY(bool agreed READ agreed NOTIFY stateChanged)
  Q_PROPERTY(bool isMobile READ isMobile NOTIFY stateChanged)
  Q_PROPERTY(QString password READ password NOTIFY stateChanged)
  Q_PROPERTY(QString emailError READ emailError NOTIFY stateChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
  Q_PROPERTY(QObject* phoneInput READ phoneInput CONSTANT)
  Q_PROPERTY(QString titleText READ titleText CONSTANT)
  Q_PROPERTY(QString description1 READ description1 CONSTANT)
  Q_PROPERTY(QString description2 READ description2 CONSTANT)
  Q_PROPERTY(QString appName READ appName CONSTANT)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)
  Q_PROPERTY(QString modeSwitchText READ modeSwitchText NOTIFY stateChanged)

 public:
  // argument: the route's {"account", "accountType", "dialCode"}, or none.
  LoginController(LoginDeps deps, QVariant argument, QObject* parent = nullptr);
  ~LoginController() override;

  [[nodiscard]] bool agreed() const { return state.agreed; }
  [[nodiscard]] bool isMobile() const { return state.isMobile; }
  [[nodiscard]] QString password() const { return state.password; }
  [[nodiscard]] QString emailError() const;
  [[nodiscard]] QString passwordError() const;
  [[nodiscard]] QObject* phoneInput() const;
  [[nodiscard]] QString titleText() const;
  [[nodiscard]] QString description1() const;
  [[nodiscard]] QString description2() const;
  [[nodiscard]] QString appName() const;
  [[nodiscard]] QString versionText() const;
  [[nodiscard]] QString modeSwitchText() const;
  [[nodiscard]] const std::optional<PhoneNumber>& enteredNumber() const { return entered; }

  // The frame found this screen class; a tablet-class screen stays tablet for this view.
  Q_INVOKABLE void setTablet(bool tablet);
  Q_INVOKABLE void setEmail(const QString& text);
  Q_INVOKABLE void setPassword(const QString& text);
  Q_INVOKABLE void tapLogin();
  Q_INVOKABLE void clickPrivacy(bool agreed);
  Q_INVOKABLE void toggleMode();
  Q_INVOKABLE void forgetPassword();
  Q_INVOKABLE void signUp();

 Q_SIGNALS:
  void stateChanged();
  // The fields lose the keyboard focus (the press of "Sign in").
  void unfocusRequested();

 private:
  struct State {
    bool agreed = false;
    bool isMobile = true;
    QString password;
    bool emailTouched = false;
    bool passwordTouched = false;
    bool showAllErrors = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void applyArgument(const QVariant& argument);
  void makePhoneInput();
  void showAgreementDialog();
  [[nodiscard]] bool formValid() const;
  [[nodiscard]] QVariantMap request() const;
  static QCoro::Task<> authLogin(LoginDeps deps, QVariantMap request);

  LoginDeps deps;
  State state;
  std::optional<PhoneNumber> entered;
  bool enteredValid = false;
  QPointer<InputWidgetState> input;
};

}  // namespace veyrun

#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "ui/login/AccountPhoneEntry.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/BaseDialog.h"
#include "widgets/intl_input_phone_number/src/utils/PhoneNumber.h"
#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberUtil.h"

namespace veyrun {

class Global;
class LoginPageLayout;
class Navigator;
class OvDialog;

// What the sign-in and sign-up forms work with; all outlive the screens.
struct AccountFormDeps {
  Navigator& navigator;
  OvDialog& dialogs;
  Global& global;
  LoginPageLayout& layout;
  PhoneNumberUtil phoneUtil;
};

// The words that tell one form from the other: the title and the account switch.
struct AccountFormTexts {
  const char* titleKey;
  const char* titleLead;
  const char* byEmailKey;
  const char* byEmail;
  const char* byPhoneKey;
  const char* byPhone;
};

// What sign-in and sign-up share: the account (phone input or e-mail, kept in the shared
// layout), the password, the agreement tick and the frame's texts. A screen adds its own fields
// and its action. UI thread only.
class AccountFormController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ANONYMOUS
  Q_MOC_INCLUDE("widgets/intl_input_phone_number/src/widgets/InputWidgetState.h")
  Q_PROPERTY(bool agreed READ agreed NOTIFY stateChanged)
  Q_PROPERTY(bool isMobile READ isMobile NOTIFY stateChanged)
  Q_PROPERTY(QString password READ password NOTIFY stateChanged)
  Q_PROPERTY(QString emailError READ emailError NOTIFY stateChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
  Q_PROPERTY(veyrun::InputWidgetState* phoneInput READ phoneInput CONSTANT)
  Q_PROPERTY(QString titleText READ titleText CONSTANT)
  Q_PROPERTY(QString description1 READ description1 CONSTANT)
  Q_PROPERTY(QString description2 READ description2 CONSTANT)
  Q_PROPERTY(QString appName READ appName CONSTANT)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)
  Q_PROPERTY(QString modeSwitchText READ modeSwitchText NOTIFY stateChanged)

 public:
  ~AccountFormController() override;

  [[nodiscard]] bool agreed() const { return form.agreed; }
  [[nodiscard]] bool isMobile() const { return form.isMobile; }
  [[nodiscard]] QString password() const { return form.password; }
  [[nodiscard]] QString emailError() const;
  [[nodiscard]] QString passwordError() const;
  [[nodiscard]] InputWidgetState* phoneInput() const;
  [[nodiscard]] QString titleText() const;
  [[nodiscard]] QString description1() const;
  [[nodiscard]] QString description2() const;
  [[nodiscard]] QString appName() const;
  [[nodiscard]] QString versionText() const;
  [[nodiscard]] QString modeSwitchText() const;
  [[nodiscard]] const std::optional<PhoneNumber>& enteredNumber() const { return phone.number(); }

  Q_INVOKABLE void setEmail(const QString& text);
  Q_INVOKABLE void setPassword(const QString& text);
  Q_INVOKABLE void clickPrivacy(bool agreed);
  Q_INVOKABLE void toggleMode();
  Q_INVOKABLE void forgetPassword();

 Q_SIGNALS:
  void stateChanged();
  // The fields lose the keyboard focus (the press of the form's action).
  void unfocusRequested();

 protected:
  struct FormState {
    bool agreed = false;
    bool isMobile = true;
    QString password;
    bool emailTouched = false;
    bool passwordTouched = false;
    bool showAllErrors = false;
    // The shared layout's mode and e-mail text, as this form last set or read them.
    bool byPhone = true;
    QString email;
    bool operator==(const FormState&) const = default;
  };

  AccountFormController(AccountFormDeps deps, AccountFormTexts texts, QObject* parent);

  [[nodiscard]] const FormState& formState() const { return form; }
  void setFormState(FormState next);
  void setMobile(bool mobile);
  void showAllErrors();
  // The password's rule and, by e-mail, the address's; the phone's rule is the screen's.
  [[nodiscard]] bool passwordAndEmailValid() const;
  [[nodiscard]] bool enteredNumberValid() const { return phone.valid(); }
  // The entered number's dial code, empty without one.
  [[nodiscard]] QString dialCode() const;
  // The two agreements' links, with the screen's answers to the buttons. Each answer runs only
  // while the screen is there; the dialog closes either way.
  void showAgreementDialog(std::function<void()> onAgree, std::function<void()> onDisagree);

  AccountFormDeps formDeps;

 private:
  // The layout's number, or one of the layout's phone text.
  [[nodiscard]] static PhoneNumber startNumber(const AccountFormDeps& deps);

  AccountFormTexts texts;
  FormState form;
  AccountPhoneEntry phone;
};

}  // namespace veyrun

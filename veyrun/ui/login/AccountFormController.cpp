/*
 * Keeps one form value that QML reads through properties; a change copies it, edits the copy and
 * passes it to setFormState(). The e-mail and the choice between phone and e-mail live in the
 * shared layout, so they are written there first and read back into the form. Error texts are
 * worked out on each read and stay empty until the field was edited or showAllErrors() ran. The
 * agreement dialog is built anew for each call from the screen's two answers.
 */
#include "ui/login/AccountFormController.h"

#include "app/Agreements.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "ui/login/LoginPageLayout.h"
#include "ui/my/privacy/AgreementLine.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {

// Fields are initialised in the header's order: formDeps takes over `deps` first, so the phone
// entry must be built from formDeps, not from the moved-from parameter. Declaring phone above
// formDeps would break this.
AccountFormController::AccountFormController(AccountFormDeps deps, AccountFormTexts texts,
                                             QObject* parent)
    : QObject(parent),
      formDeps(std::move(deps)),
      texts(texts),
      phone(formDeps.layout, formDeps.global, formDeps.phoneUtil, startNumber(formDeps), this) {
  form.byPhone = formDeps.layout.isByPhone();
  form.email = formDeps.layout.emailText();
}

AccountFormController::~AccountFormController() = default;

// The layout may hold phone text while its number has none. With the text 5550100 the result
// carries that text plus the dial and ISO codes of the layout's number; with empty text that
// number is returned unchanged.
PhoneNumber AccountFormController::startNumber(const AccountFormDeps& deps) {
  PhoneNumber start = deps.layout.currentPhoneNumber(deps.global);
  if (!start.phoneNumber() && !deps.layout.phoneText().isEmpty()) {
    start = PhoneNumber(deps.layout.phoneText(), start.dialCode(), start.isoCode());
  }
  return start;
}

InputWidgetState* AccountFormController::phoneInput() const {
  return phone.widget();
}

// An equal state ends here without a signal, so setting the same password twice notifies the
// bindings at most once.
void AccountFormController::setFormState(FormState next) {
  if (next == form) return;
  form = std::move(next);
  Q_EMIT stateChanged();
}

void AccountFormController::setMobile(bool mobile) {
  FormState next = form;
  next.isMobile = mobile;
  setFormState(next);
}

void AccountFormController::showAllErrors() {
  FormState next = form;
  next.showAllErrors = true;
  setFormState(next);
}

// The validator returns an error text, or no value when the rule holds; QML gets an empty string
// for that.
QString AccountFormController::emailError() const {
  if (!form.emailTouched && !form.showAllErrors) return {};
  return LoginPageLayout::validateEmail(form.email).value_or(QString());
}

QString AccountFormController::passwordError() const {
  if (!form.passwordTouched && !form.showAllErrors) return {};
  return LoginPageLayout::validatePwd(form.password).value_or(QString());
}

QString AccountFormController::titleText() const {
  const QString company = F::company();
  return Messages::text(QLatin1String(texts.titleKey), QLatin1String(texts.titleLead) + company,
                        {company});
}

QString AccountFormController::description1() const {
  const QString company = F::company();
  return Messages::text("loginPageDescription1", company + QStringLiteral(" account can authorize"),
                        {company});
}

QString AccountFormController::description2() const {
  const QString company = F::company();
  return Messages::text(
      "loginPageDescription2",
      QStringLiteral("and sign in to all ") + company + QStringLiteral(" products"), {company});
}

QString AccountFormController::appName() const {
  return F::title();
}

QString AccountFormController::versionText() const {
  return formDeps.global.packageInfo().version;
}

// Names the mode the switch leads to: while the form is by phone, this is the e-mail text.
QString AccountFormController::modeSwitchText() const {
  return form.byPhone
             ? Messages::text(QLatin1String(texts.byEmailKey), QLatin1String(texts.byEmail))
             : Messages::text(QLatin1String(texts.byPhoneKey), QLatin1String(texts.byPhone));
}

// The e-mail is read back from the layout rather than taken from `text`, so the form's copy
// matches what the layout holds.
void AccountFormController::setEmail(const QString& text) {
  formDeps.layout.setEmailText(text);
  FormState next = form;
  next.email = formDeps.layout.emailText();
  next.emailTouched = true;
  setFormState(next);
}

void AccountFormController::setPassword(const QString& text) {
  FormState next = form;
  next.password = text;
  next.passwordTouched = true;
  setFormState(next);
}

void AccountFormController::clickPrivacy(bool agreed) {
  FormState next = form;
  next.agreed = agreed;
  setFormState(next);
}

// The password and the touched flags survive the switch, so an error already showing for the
// password stays.
void AccountFormController::toggleMode() {
  formDeps.layout.setIsByPhone(!formDeps.layout.isByPhone());
  FormState next = form;
  next.byPhone = formDeps.layout.isByPhone();
  next.email = formDeps.layout.emailText();
  setFormState(next);
}

void AccountFormController::forgetPassword() {
  formDeps.navigator.pushNamed(QStringLiteral("/forget"), QVariantMap());
}

// A validator's value means a broken rule, hence the negation. By phone, a good password alone
// gives true, whatever e-mail is left in the layout.
bool AccountFormController::passwordAndEmailValid() const {
  if (LoginPageLayout::validatePwd(form.password)) return false;
  return formDeps.layout.isByPhone() ||
         !LoginPageLayout::validateEmail(formDeps.layout.emailText());
}

QString AccountFormController::dialCode() const {
  const auto& entered = phone.number();
  return entered ? entered->dialCode().value_or(QString()) : QString();
}

void AccountFormController::showAgreementDialog(std::function<void()> onAgree,
                                                std::function<void()> onDisagree) {
  // The agreement line's two links, without its tick and lead text.
  BaseDialogOptions options;
  options.title = Messages::text("loginPagePleaseRead", "Please read the agreements");
  // The links can be clicked after this function has returned, so each callback holds its own copy
  // of the QPointer. It turns null when the navigator is destroyed, and a click then does nothing.
  const QPointer<Navigator> navigator(&formDeps.navigator);
  const auto link = [&navigator](QString text, QString url, QString title) {
    return DialogLink{.text = std::move(text),
                      .open = [navigator, url = std::move(url), title = std::move(title)] {
                        if (navigator) AgreementLine::openDocument(*navigator, url, title);
                      }};
  };
  const QString userTitle = Messages::text("agreementUserAgreement", "User Agreement");
  const QString privacyTitle = Messages::text("agreementPrivacyAgreement", "Privacy Agreement");
  // Needed only for its two link texts; it ends with this call, so no callback may refer to it.
  AgreementLine line(formDeps.navigator, [this] { return formDeps.global.isZh(); });
  options.links.push_back(link(line.userAgreementText(), Agreements::userAgreement(), userTitle));
  options.links.push_back(
      link(line.privacyAgreementText(), Agreements::privacyAgreement(), privacyTitle));
  options.confirmText = Messages::text("agreementAgree", "Agree");
  options.cancelText = Messages::text("agreementDisagree", "Disagree");
  // The answer runs first, while the dialog is still open; closing it is the last step.
  options.onConfirm = [answer = bound(std::move(onAgree))](BaseDialog& dialog) {
    answer();
    dialog.close();
  };
  options.onCancel = [answer = bound(std::move(onDisagree))](BaseDialog& dialog) {
    answer();
    dialog.close();
  };
  (void)formDeps.dialogs.showBaseDialog(DialogType::loginAgreements, std::move(options));
}

}  // namespace veyrun

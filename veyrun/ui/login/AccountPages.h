#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include "ui/my/feedback/FeedbackController.h"
#include "widgets/EngineProvided.h"
#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberUtil.h"

class QNetworkAccessManager;
class QQmlContext;

namespace veyrun {

struct AccountScreenDeps;
class AgreementLine;
class ForgetController;
class Global;
class LoginController;
class LoginPageLayout;
class ModifyPwdController;
class Navigator;
class OvDialog;
class PasswordController;
class PrivacyController;
class RegisterController;
class TimerSource;
class ToastService;
class ValidateController;

// The account screens' side of the shell: their shared layer and the controllers their pages
// make (QML singleton `AccountPages`). UI thread only.
class AccountPages : public QObject, public EngineProvided<AccountPages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_MOC_INCLUDE("ui/login/LoginController.h")
  Q_MOC_INCLUDE("ui/login/LoginPageLayout.h")
  Q_MOC_INCLUDE("ui/login/ModifyPwdController.h")
  Q_MOC_INCLUDE("ui/login/RegisterController.h")
  Q_MOC_INCLUDE("ui/login/ResetPasswordControllers.h")
  Q_MOC_INCLUDE("ui/my/privacy/AgreementLine.h")
  Q_MOC_INCLUDE("ui/my/privacy/PrivacyController.h")
  Q_PROPERTY(veyrun::LoginPageLayout* layout READ layoutObject CONSTANT)
  Q_PROPERTY(veyrun::AgreementLine* agreement READ agreementObject CONSTANT)
  // The account frame's heading: the edition's app name and the app version.
  Q_PROPERTY(QString appName READ appName CONSTANT)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)

 public:
  AccountPages(Navigator& navigator, OvDialog& dialogs, Global& global, PhoneNumberUtil phoneUtil,
               ToastService& toasts, TimerSource& timers, QObject* parent = nullptr);
  ~AccountPages() override;

  // "/login", "/register", the password reset's three screens, "/modifyPassword", "/privacy"
  // and "/showWebView" in the shell's route table.
  static void registerPages();
  // Makes the account pages' side for the run on `timers`, which outlive the navigator, owned
  // by the navigator, and gives it to the context's engine.
  static AccountPages& compose(Navigator& navigator, QQmlContext& context, TimerSource& timers);

  [[nodiscard]] LoginPageLayout& layout() { return *shared; }
  [[nodiscard]] LoginPageLayout* layoutObject() const;
  [[nodiscard]] AgreementLine* agreementObject() const;
  [[nodiscard]] QString appName() const;
  [[nodiscard]] QString versionText() const;

  // argument: the route's argument map, or none; the view belongs to `owner`.
  Q_INVOKABLE veyrun::LoginController* loginView(QObject* owner, const QVariant& argument);
  Q_INVOKABLE veyrun::RegisterController* registerView(QObject* owner);
  Q_INVOKABLE veyrun::ForgetController* forgetView(QObject* owner);
  Q_INVOKABLE veyrun::ValidateController* validateView(QObject* owner, const QVariant& argument);
  Q_INVOKABLE veyrun::PasswordController* passwordView(QObject* owner, const QVariant& argument);
  Q_INVOKABLE veyrun::ModifyPwdController* modifyPasswordView(QObject* owner);
  Q_INVOKABLE veyrun::FeedbackController* feedbackView(QObject* owner);
  // The feedback form, a page without a route name.
  Q_INVOKABLE void openFeedback();
  void setFeedbackSettings(FeedbackSettings settings) { feedback = std::move(settings); }
  Q_INVOKABLE veyrun::PrivacyController* privacyView(QObject* owner);

 private:
  Navigator& navigator;
  OvDialog& dialogs;
  Global& global;
  PhoneNumberUtil phoneUtil;
  ToastService& toasts;
  TimerSource& timers;
  [[nodiscard]] AccountScreenDeps screenDeps();
  LoginPageLayout* shared;
  QNetworkAccessManager* network;
  FeedbackSettings feedback;
  AgreementLine* agreement;
};

}  // namespace veyrun

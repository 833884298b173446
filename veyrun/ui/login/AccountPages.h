#pragma once

#include <memory>

#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include "ui/my/feedback/FeedbackController.h"
#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberUtil.h"

class QNetworkAccessManager;
class QQmlContext;

namespace veyrun {

struct AccountScreenDeps;
class AgreementLine;
class Global;
class LoginController;
class LoginPageLayout;
class Navigator;
class OvDialog;
class PrivacyController;
class TimerSource;
class ToastService;

// The account screens' side of the shell: their shared layer and the controllers their pages
// make (QML context property `accountPages`). UI thread only.
class AccountPages : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* layout READ layoutObject CONSTANT)
  Q_PROPERTY(QObject* agreement READ agreementObject CONSTANT)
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
  // by the navigator, and gives QML its context property.
  static AccountPages& compose(Navigator& navigator, QQmlContext& context, TimerSource& timers);

  [[nodiscard]] LoginPageLayout& layout() { return *shared; }
  [[nodiscard]] QObject* layoutObject() const;
  [[nodiscard]] QObject* agreementObject() const;
  [[nodiscard]] QString appName() const;
  [[nodiscard]] QString versionText() const;

  // argument: the route's argument map, or none; the view belongs to `owner`.
  Q_INVOKABLE QObject* loginView(QObject* owner, const QVariant& argument);
  Q_INVOKABLE QObject* registerView(QObject* owner);
  Q_INVOKABLE QObject* forgetView(QObject* owner);
  Q_INVOKABLE QObject* validateView(QObject* owner, const QVariant& argument);
  Q_INVOKABLE QObject* passwordView(QObject* owner, const QVariant& argument);
  Q_INVOKABLE QObject* modifyPasswordView(QObject* owner);
  Q_INVOKABLE QObject* feedbackView(QObject* owner);
  // The feedback form, a page without a route name.
  Q_INVOKABLE void openFeedback();
  void setFeedbackSettings(FeedbackSettings settings) { feedback = std::move(settings); }
  Q_INVOKABLE QObject* privacyView(QObject* owner);
  // The web page screen's {"url", "title"} (either may be absent); printed on the console.
  Q_INVOKABLE QVariantMap webViewArgument(const QVariant& argument) const;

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

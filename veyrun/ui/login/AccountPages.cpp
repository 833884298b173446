/*
 * Builds the objects the account screens share and hands out a new controller for each page that
 * asks for one. At start-up compose() creates the singleton, gives it to the QML engine and fills
 * the route table; afterwards a page opened by its route calls the matching view method with
 * itself or another object as owner. The controllers work on the same layout, which is how an
 * account entered on one screen can turn up on the next. Apart from the layout, the network
 * manager and the agreement line, the collaborators are borrowed and must outlive this object.
 */
#include "ui/login/AccountPages.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include "app/Global.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "ui/login/LoginController.h"
#include "ui/login/LoginPageLayout.h"
#include "ui/login/ModifyPwdController.h"
#include "ui/login/RegisterController.h"
#include "ui/login/ResetPasswordControllers.h"
#include "ui/my/privacy/AgreementLine.h"
#include "ui/my/privacy/PrivacyController.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// The QML engine may take over a parentless object that an invokable method returns, and
// garbage-collect it. Setting C++ ownership explicitly rules that out, so deletion is left to the
// owner given to the controller; the view methods therefore need a non-null owner.
template <typename T>
T* ownedByPage(T* controller) {
  QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
  return controller;
}

}  // namespace

// The layout, network manager and agreement line are children of this object and are deleted with
// it. The lambda captures the `global` parameter by reference, which refers to the Global object
// itself and so stays valid after the constructor returns. The feedback settings are read from the
// preferences once, here; later preference changes do not reach them.
AccountPages::AccountPages(Navigator& navigator, OvDialog& dialogs, Global& global,
                           PhoneNumberUtil phoneUtil, ToastService& toasts, TimerSource& timers,
                           QObject* parent)
    : QObject(parent),
      navigator(navigator),
      dialogs(dialogs),
      global(global),
      phoneUtil(std::move(phoneUtil)),
      toasts(toasts),
      timers(timers),
      shared(new LoginPageLayout(this)),
      network(new QNetworkAccessManager(this)),
      feedback(FeedbackSettings::fromPreferences(global.prefs())),
      agreement(new AgreementLine(
          navigator, [&global] { return global.isZh(); }, this)) {}

AccountPages::~AccountPages() = default;

// Needs no instance, only the route table. The names must match those passed to the navigator,
// such as the "/forget" that AccountFormController::forgetPassword() pushes.
void AccountPages::registerPages() {
  Routes::registerPage(QStringLiteral("/login"),
                       {QUrl(QStringLiteral("qrc:/ui/login/LoginPage.qml")), {}});
  Routes::registerPage(QStringLiteral("/register"),
                       {QUrl(QStringLiteral("qrc:/ui/login/RegisterPage.qml")), {}});
  Routes::registerPage(QStringLiteral("/forget"),
                       {QUrl(QStringLiteral("qrc:/ui/login/ForgetPage.qml")), {}});
  Routes::registerPage(QStringLiteral("/validateCode"),
                       {QUrl(QStringLiteral("qrc:/ui/login/ValidatePage.qml")), {}});
  Routes::registerPage(QStringLiteral("/resetPassword"),
                       {QUrl(QStringLiteral("qrc:/ui/login/PasswordPage.qml")), {}});
  Routes::registerPage(QStringLiteral("/modifyPassword"),
                       {QUrl(QStringLiteral("qrc:/ui/login/ModifyPwdPage.qml")), {}});
  Routes::registerPage(QStringLiteral("/privacy"),
                       {QUrl(QStringLiteral("qrc:/ui/my/privacy/PrivacyPage.qml")), {}});
  Routes::registerPage(QStringLiteral("/showWebView"),
                       {QUrl(QStringLiteral("qrc:/widgets/ShowWebView/ShowWebViewPage.qml")), {}});
}

// Being a child of the navigator, the new object is deleted with it, so the returned reference
// must not be kept longer than the navigator. The engine receives the object before the routes
// exist, so a page opened through them finds the singleton in place.
AccountPages& AccountPages::compose(Navigator& navigator, QQmlContext& context,
                                    TimerSource& timers) {
  auto* pages = new AccountPages(navigator, OvDialog::instance(), Global::instance(),
                                 PhoneNumberUtil::withLibPhoneNumber(), ToastService::instance(),
                                 timers, &navigator);
  AccountPages::provide(*context.engine(), *pages);
  registerPages();
  return *pages;
}

LoginPageLayout* AccountPages::layoutObject() const {
  return shared;
}

AgreementLine* AccountPages::agreementObject() const {
  return agreement;
}

QString AccountPages::appName() const {
  return F::title();
}

QString AccountPages::versionText() const {
  return global.packageInfo().version;
}

// Sign-in gets a smaller set of collaborators than screenDeps() gives: no toasts and no timers.
LoginController* AccountPages::loginView(QObject* owner, const QVariant& argument) {
  return ownedByPage(new LoginController(LoginDeps{.navigator = navigator,
                                                   .dialogs = dialogs,
                                                   .global = global,
                                                   .layout = *shared,
                                                   .phoneUtil = phoneUtil},
                                         argument, owner));
}

// Put together afresh for each controller, but always around the one shared layout.
AccountScreenDeps AccountPages::screenDeps() {
  return AccountScreenDeps{.navigator = navigator,
                           .dialogs = dialogs,
                           .global = global,
                           .layout = *shared,
                           .phoneUtil = phoneUtil,
                           .toasts = toasts,
                           .timers = timers};
}

RegisterController* AccountPages::registerView(QObject* owner) {
  return ownedByPage(new RegisterController(screenDeps(), owner));
}

ForgetController* AccountPages::forgetView(QObject* owner) {
  return ownedByPage(new ForgetController(screenDeps(), owner));
}

ValidateController* AccountPages::validateView(QObject* owner, const QVariant& argument) {
  return ownedByPage(new ValidateController(screenDeps(), argument, owner));
}

PasswordController* AccountPages::passwordView(QObject* owner, const QVariant& argument) {
  return ownedByPage(new PasswordController(screenDeps(), argument, owner));
}

ModifyPwdController* AccountPages::modifyPasswordView(QObject* owner) {
  return ownedByPage(new ModifyPwdController(screenDeps(), owner));
}

// Uses the settings held at this moment, so setFeedbackSettings() must run before the page opens
// to affect its controller.
FeedbackController* AccountPages::feedbackView(QObject* owner) {
  return ownedByPage(new FeedbackController(FeedbackController::Deps{.network = *network,
                                                                     .global = global,
                                                                     .navigator = navigator,
                                                                     .toasts = toasts,
                                                                     .timers = timers,
                                                                     .settings = feedback},
                                            owner));
}

// Pushed by its URL, since registerPages() adds no route for it.
void AccountPages::openFeedback() {
  navigator.pushPage({QUrl(QStringLiteral("qrc:/ui/my/feedback/FeedbackPage.qml")), {}});
}

PrivacyController* AccountPages::privacyView(QObject* owner) {
  return ownedByPage(new PrivacyController(navigator, owner));
}

}  // namespace veyrun

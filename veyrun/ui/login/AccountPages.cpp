#include "ui/login/AccountPages.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include "app/Global.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "ui/login/LoginController.h"
#include "ui/login/LoginPageLayout.h"
#include "ui/my/privacy/AgreementLine.h"
#include "ui/my/privacy/PrivacyController.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(accountPagesLog, "veyrun.ui.account")

template <typename T>
T* ownedByPage(T* controller) {
  QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
  return controller;
}

}  // namespace

AccountPages::AccountPages(Navigator& navigator, OvDialog& dialogs, Global& global,
                           PhoneNumberUtil phoneUtil, QObject* parent)
    : QObject(parent),
      navigator(navigator),
      dialogs(dialogs),
      global(global),
      phoneUtil(std::move(phoneUtil)),
      shared(new LoginPageLayout(this)),
      agreement(new AgreementLine(
          navigator, [&global] { return global.isZh(); }, this)) {}

AccountPages::~AccountPages() = default;

void AccountPages::registerPages() {
  Routes::registerPage(QStringLiteral("/login"),
                       {QUrl(QStringLiteral("qrc:/ui/login/LoginPage.qml")), {}});
  Routes::registerPage(QStringLiteral("/privacy"),
                       {QUrl(QStringLiteral("qrc:/ui/my/privacy/PrivacyPage.qml")), {}});
  Routes::registerPage(QStringLiteral("/showWebView"),
                       {QUrl(QStringLiteral("qrc:/widgets/ShowWebView/ShowWebViewPage.qml")), {}});
}

AccountPages& AccountPages::compose(Navigator& navigator, QQmlContext& context) {
  auto* pages = new AccountPages(navigator, OvDialog::instance(), Global::instance(),
                                 PhoneNumberUtil::withLibPhoneNumber(), &navigator);
  context.setContextProperty(QStringLiteral("accountPages"), pages);
  registerPages();
  return *pages;
}

QObject* AccountPages::layoutObject() const {
  return shared;
}

QObject* AccountPages::agreementObject() const {
  return agreement;
}

QObject* AccountPages::loginView(QObject* owner, const QVariant& argument) {
  return ownedByPage(new LoginController(LoginDeps{.navigator = navigator,
                                                   .dialogs = dialogs,
                                                   .global = global,
                                                   .layout = *shared,
                                                   .phoneUtil = phoneUtil},
                                         argument, owner));
}

QObject* AccountPages::privacyView(QObject* owner) {
  return ownedByPage(new PrivacyController(navigator, owner));
}

QVariantMap AccountPages::webViewArgument(const QVariant& argument) const {
  const QVariantMap map = argument.toMap();
  qCInfo(accountPagesLog).noquote() << "showWebView:" << map;
  return {{QStringLiteral("url"), map.value(QStringLiteral("url")).toString()},
          {QStringLiteral("title"), map.value(QStringLiteral("title")).toString()}};
}

}  // namespace veyrun

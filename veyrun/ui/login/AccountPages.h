#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberUtil.h"

class QQmlContext;

namespace veyrun {

class AgreementLine;
class Global;
class LoginController;
class LoginPageLayout;
class Navigator;
class OvDialog;
class PrivacyController;

// The account screens' side of the shell: their shared layer and the controllers their pages
// make (QML context property `accountPages`). UI thread only.
class AccountPages : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* layout READ layoutObject CONSTANT)
  Q_PROPERTY(QObject* agreement READ agreementObject CONSTANT)

 public:
  AccountPages(Navigator& navigator, OvDialog& dialogs, Global& global, PhoneNumberUtil phoneUtil,
               QObject* parent = nullptr);
  ~AccountPages() override;

  // "/login", "/privacy" and "/showWebView" in the shell's route table.
  static void registerPages();
  // Makes the account pages' side for the run, owned by the navigator, and gives QML its
  // context property.
  static AccountPages& compose(Navigator& navigator, QQmlContext& context);

  [[nodiscard]] LoginPageLayout& layout() { return *shared; }
  [[nodiscard]] QObject* layoutObject() const;
  [[nodiscard]] QObject* agreementObject() const;

  // argument: the route's argument map, or none; the view belongs to `owner`.
  Q_INVOKABLE QObject* loginView(QObject* owner, const QVariant& argument);
  Q_INVOKABLE QObject* privacyView(QObject* owner);
  // The web page screen's {"url", "title"} (either may be absent); printed on the console.
  Q_INVOKABLE QVariantMap webViewArgument(const QVariant& argument) const;

 private:
  Navigator& navigator;
  OvDialog& dialogs;
  Global& global;
  PhoneNumberUtil phoneUtil;
  LoginPageLayout* shared;
  AgreementLine* agreement;
};

}  // namespace veyrun

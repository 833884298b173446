#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "ui/login/AccountFormController.h"

namespace veyrun {

// The sign-in screen works with the shared form's dependencies alone.
using LoginDeps = AccountFormDeps;

// The sign-in screen's view: the shared account form and the two-step sign-in with the user
// service, then the device cloud. Made per opening of the screen, owned by its page. UI thread
// only.
class LoginController : public veyrun::AccountFormController {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AccountPages for its page")

 public:
  // argument: the route's {"account", "accountType", "dialCode"}, or none.
  LoginController(LoginDeps deps, QVariant argument, QObject* parent = nullptr);
  ~LoginController() override;

  // The frame found this screen class; a tablet-class screen stays tablet for this view.
  Q_INVOKABLE void setTablet(bool tablet);
  Q_INVOKABLE void tapLogin();
  Q_INVOKABLE void signUp();

 private:
  // The route's account written into the shared layout.
  [[nodiscard]] static LoginDeps withArgument(LoginDeps deps, const QVariant& argument);
  void askForAgreement();
  [[nodiscard]] bool formValid() const;
  [[nodiscard]] QVariantMap request() const;
  static QCoro::Task<> authLogin(LoginDeps deps, QVariantMap request);
};

}  // namespace veyrun

/*
 * Condenses the app's login data into what the user page displays: signed in or not, nickname and
 * masked account. Each login event rebuilds the whole state from the global data, and one change
 * signal goes out only when the result differs. The instance is shared through a registry, and
 * following begins and ends with explicit calls to onInit and onClose.
 */
#include "ui/my/user_page/UserPageController.h"

#include "app/Global.h"
#include "route/ControllerRegistry.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

UserPageController::UserPageController(Global& global, QObject* parent)
    : QObject(parent), global(global) {}

UserPageController* UserPageController::to(ControllerRegistry& registry) {
  return qobject_cast<UserPageController*>(
      registry.findOrCreate(QString::fromLatin1(registryName)));
}

void UserPageController::onInit() {
  // Events report only later changes, so the present state has to be read once here.
  evaluate();
  logins = global.loginStatus().listen([this](const LoginStatus&) { evaluate(); });
}

void UserPageController::onClose() {
  logins.cancel();
}

QString UserPageController::maskedAccount(AccountType type, const std::optional<User>& user) {
  if (!user) return {};
  switch (type) {
    case AccountType::phone: {
      const QString& phone = user->phone;
      // "12345678901" becomes "123****8901". At nine characters, "123456789" becomes "123****89",
      // which leaves two at the end.
      if (phone.size() >= 9) return phone.left(3) + QStringLiteral("****") + phone.mid(7);
      if (phone.size() >= 2) return phone.left(2) + QStringLiteral("**");
      return QStringLiteral("**");
    }
    case AccountType::email:
      return user->email.value_or(QString());
  }
  return {};
}

void UserPageController::evaluate() {
  const auto& user = global.user();
  State next{.loggedIn = global.isLogin(),
             .nickname = user ? user->nickname.value_or(QString()) : QString(),
             .account = maskedAccount(global.accountType(), user)};
  // Records name the user by phone number only.
  LogUtils::i(
      QStringLiteral("MyPage"), QStringLiteral("initPage"),
      next.loggedIn ? QStringLiteral("用户已登陆, ") + user->phone : QStringLiteral("用户未登录"));
  setState(std::move(next));
}

void UserPageController::setState(State next) {
  // Login events that change nothing visible end here, so bindings are not evaluated again for
  // them.
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

}  // namespace veyrun

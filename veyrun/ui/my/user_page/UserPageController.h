#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "model/User.h"
#include "utils/Observable.h"

namespace veyrun {

class ControllerRegistry;
class Global;

// Who the user page shows: signed in or not, the nickname and the masked account. It follows
// every sign-in and sign-out of the app while it lives. Kept in the app's controller registry
// while the user page is open. UI thread only.
class UserPageController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the user page's view")
  Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY stateChanged)
  Q_PROPERTY(QString nickname READ nickname NOTIFY stateChanged)
  Q_PROPERTY(QString account READ account NOTIFY stateChanged)

 public:
  static constexpr const char* registryName = "UserPageController";

  explicit UserPageController(Global& global, QObject* parent = nullptr);

  // The registered instance, made now when none exists; null when no factory is registered.
  [[nodiscard]] static UserPageController* to(ControllerRegistry& registry);

  [[nodiscard]] bool loggedIn() const { return state.loggedIn; }
  [[nodiscard]] QString nickname() const { return state.nickname; }
  [[nodiscard]] QString account() const { return state.account; }

  // Reads the login state and follows the app's login events from now on.
  void onInit();
  // Stops following them.
  void onClose();

  // The account as the page shows it: a phone number of 9 or more characters with "****" for
  // its 4th to 7th, a shorter one as its first two characters and "**" ("**" under two), an
  // e-mail address as it is; empty without a user.
  [[nodiscard]] static QString maskedAccount(AccountType type, const std::optional<User>& user);

 Q_SIGNALS:
  void stateChanged();

 private:
  struct State {
    bool loggedIn = false;
    QString nickname{};
    QString account{};
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void evaluate();

  Global& global;
  State state;
  Subscription logins;
};

}  // namespace veyrun

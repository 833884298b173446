#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "app/TextPreference.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class AppController;
class BaseDialog;
class ControllerRegistry;
class Global;
class Navigator;
class OvDialog;
class Preferences;
class UserPageController;

// The user page's installation settings.
struct UserPageSettings {
  // The outside product-feedback web page, opened for the Chinese languages.
  static constexpr TextPreference feedbackPagePreference{"UserPage.feedbackPageUrl",
                                                         "https://www.orvelrobotics.com/feedback"};

  QString feedbackPageUrl = feedbackPagePreference.defaultText();

  [[nodiscard]] static UserPageSettings fromPreferences(const Preferences& preferences);
};

// The language dialog's list: every selectable language in its own name and the one shown.
// Owned by its dialog. UI thread only.
class LanguageChoice : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the user page's view for its language dialog")
  Q_PROPERTY(QStringList names READ names CONSTANT)
  Q_PROPERTY(int checked READ checked NOTIFY stateChanged)

 public:
  LanguageChoice(int checked, std::function<void(int)> onChoose, QObject* parent = nullptr);

  [[nodiscard]] QStringList names() const;
  [[nodiscard]] int checked() const { return state.checked; }
  // An index outside the list is no choice.
  Q_INVOKABLE void choose(int index);

 Q_SIGNALS:
  void stateChanged();

 private:
  struct State {
    int checked = -1;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  State state;
  std::function<void(int)> onChoose;
};

// The user page ("/my"): the account hub's rows and what they open. Made per page; it registers
// the page's login-state controller and removes it again when the page goes. UI thread only.
class UserPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by MyPages for its page")
  Q_MOC_INCLUDE("ui/my/user_page/UserPageController.h")
  Q_PROPERTY(veyrun::UserPageController* user READ user CONSTANT)
  Q_PROPERTY(QString localeTag READ localeTag NOTIFY stateChanged)
  // The rows follow the login state of `user`, whose changes this object passes on.
  Q_PROPERTY(bool safeCenterEnabled READ safeCenterEnabled NOTIFY stateChanged)
  Q_PROPERTY(bool showLogout READ showLogout NOTIFY stateChanged)
  Q_PROPERTY(bool showDebug READ showDebug CONSTANT)
  Q_PROPERTY(QString aboutLabel READ aboutLabel NOTIFY stateChanged)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)

 public:
  struct Deps {
    Navigator& navigator;
    OvDialog& dialogs;
    Global& global;
    ControllerRegistry& registry;
    AppController& app;
    UserPageSettings settings;
    // Opens the feedback form (a page without a route name).
    std::function<void()> openFeedbackForm;
    // Starts following the current scanner for the page; the page owns what it makes.
    std::function<void(QObject& page)> watchDevice;
  };
  explicit UserPageState(Deps deps, QObject* parent = nullptr);
  ~UserPageState() override;

  [[nodiscard]] UserPageController* user() const;
  // The page's language tag ("zh-CN"): the app's locale, else the catalogues' current name.
  [[nodiscard]] QString localeTag() const { return state.tag; }
  [[nodiscard]] bool safeCenterEnabled() const;
  [[nodiscard]] bool showLogout() const { return safeCenterEnabled(); }
  [[nodiscard]] bool showDebug() const;
  [[nodiscard]] QString aboutLabel() const;
  // The version and build number joined by ".".
  [[nodiscard]] QString versionText() const;

  Q_INVOKABLE void signIn();
  // Nothing while signed out.
  Q_INVOKABLE void openSafeCenter();
  Q_INVOKABLE void openLanguage();
  // The language at `index` of the selectable ones; the one shown already changes nothing.
  Q_INVOKABLE void chooseLanguage(int index);
  Q_INVOKABLE void openPrivacy();
  // The outside feedback page for a Chinese page locale, else the form.
  Q_INVOKABLE void openFeedback();
  Q_INVOKABLE void openAbout();
  Q_INVOKABLE void openDebug();
  Q_INVOKABLE void logout();

 Q_SIGNALS:
  void stateChanged();

 private:
  struct State {
    QString tag;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  [[nodiscard]] int checkedLanguage() const;
  static QCoro::Task<> signOut(Global& global, QPointer<Navigator> navigator);

  Deps deps;
  // The registry's; another page that closed may have taken it out already.
  QPointer<UserPageController> controller;
  State state;
  QPointer<BaseDialog> languageDialog;
};

}  // namespace veyrun

/*
 * Drives the user page: its rows, the pages they open, the language choice and signing out. Login
 * data comes from a controller shared through the registry, which this object starts, listens to
 * and takes out again on destruction; its change signal is passed on as this object's own. The
 * page keeps just its language tag itself, and a new choice flows from the dialog's list through
 * chooseLanguage to the app. Signing out runs as a static coroutine, apart from the page.
 */
#include "ui/my/user_page/UserPageState.h"

#include <QVariantMap>

#include "app/AppController.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "app/SupportedLocale.h"
#include "flavors/Flavor.h"
#include "generated/runtime/MessageRegistry.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "ui/my/user_page/UserPageController.h"
#include "utils/Detached.h"
#include "utils/EventBusUtils.h"
#include "utils/Events.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

// Fills in for a user without a dial code when the sign-in screen is opened after signing out.
const QString mainlandDialCode = QStringLiteral("+86");

// Both branches must yield the hyphenated form, "en-US" and not "en_US", because the tag is later
// compared with the language tags of the selectable locales.
QString startingTag(const Global& global) {
  if (const auto& locale = global.locale()) return locale->languageTag();
  // The catalogues name their language with "_" ("en_US").
  return l10n::MessageRegistry::instance().currentName().replace(QLatin1Char('_'),
                                                                 QLatin1Char('-'));
}

}  // namespace

UserPageSettings UserPageSettings::fromPreferences(const Preferences& preferences) {
  return {.feedbackPageUrl = feedbackPagePreference.read(preferences)};
}

LanguageChoice::LanguageChoice(int checked, std::function<void(int)> onChoose, QObject* parent)
    : QObject(parent), state{.checked = checked}, onChoose(std::move(onChoose)) {}

void LanguageChoice::setState(State next) {
  if (next == state) return;
  state = next;
  Q_EMIT stateChanged();
}

QStringList LanguageChoice::names() const {
  QStringList names;
  for (const LocaleConfig& entry : supportedLocale()) names << entry.name;
  return names;
}

void LanguageChoice::choose(int index) {
  // Turns away indexes outside the list before the state changes, so the mark never lands on a row
  // that does not exist.
  if (index < 0 || index >= static_cast<int>(supportedLocale().size())) return;
  setState({.checked = index});
  if (onChoose) onChoose(index);
}

UserPageState::UserPageState(Deps deps, QObject* parent) : QObject(parent), deps(std::move(deps)) {
  const QString name = QString::fromLatin1(UserPageController::registryName);
  // A factory left by an earlier page is used again. It captures the app's global object and not
  // this page, so it stays usable after the page has gone.
  if (!this->deps.registry.isRegistered(name)) {
    this->deps.registry.registerFactory(name, [&global = this->deps.global] {
      return std::make_unique<UserPageController>(global);
    });
  }
  controller = UserPageController::to(this->deps.registry);
  // Runs before the signal is connected: the first reading fills the controller, and nothing needs
  // to be told while this object is still being built.
  controller->onInit();
  connect(controller, &UserPageController::stateChanged, this, &UserPageState::stateChanged);
  state.tag = startingTag(this->deps.global);
  if (this->deps.watchDevice) this->deps.watchDevice(*this);
}

void UserPageState::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

UserPageState::~UserPageState() {
  // The dialog belongs to the queue, not to this page, so it has to be closed explicitly; the
  // pointer is null if it has already been deleted.
  if (languageDialog) languageDialog->close();
  if (!controller) return;
  controller->onClose();
  const QString name = QString::fromLatin1(UserPageController::registryName);
  // Only this page's own controller is removed. If another page has put a new one under the same
  // name, that one stays.
  if (deps.registry.find(name) == controller) deps.registry.remove(name);
}

UserPageController* UserPageState::user() const {
  return controller.data();
}

bool UserPageState::safeCenterEnabled() const {
  return controller && controller->loggedIn();
}

bool UserPageState::showDebug() const {
  return deps.global.env() == Env::DEV;
}

QString UserPageState::aboutLabel() const {
  const QString edition = F::title();
  return Messages::text("myPageAbout", QStringLiteral("About ") + edition, {edition});
}

QString UserPageState::versionText() const {
  const PackageInfo& package = deps.global.packageInfo();
  return package.version + QLatin1Char('.') + package.buildNumber;
}

void UserPageState::signIn() {
  deps.navigator.pushNamed(QStringLiteral("/login"));
}

void UserPageState::openSafeCenter() {
  // The row's enabled flag is only a hint to the view; this check holds for a direct call too.
  if (!safeCenterEnabled()) return;
  deps.navigator.pushNamed(QStringLiteral("/safeCenter"));
}

// Finds the row to mark by exact tag match. With no match it returns -1, and the list opens with
// no language marked.
int UserPageState::checkedLanguage() const {
  const auto& entries = supportedLocale();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].locale.languageTag() == state.tag) return static_cast<int>(i);
  }
  return -1;
}

void UserPageState::openLanguage() {
  // The list belongs to its dialog, which the queue owns and deletes after it closed.
  auto choice = std::make_unique<LanguageChoice>(checkedLanguage(),
                                                 [self = QPointer<UserPageState>(this)](int index) {
                                                   // The list lives as long as its dialog, which may be
                                                   // longer than the page; a choice made after that is
                                                   // dropped.
                                                   if (self) self->chooseLanguage(index);
                                                 });
  BaseDialogOptions options;
  options.title = Messages::text("myPageSelectLanguage", "Language");
  options.showConfirm = false;
  options.showCancel = false;
  options.dismissable = true;
  options.contentPath = QStringLiteral("../../ui/my/user_page/LanguageChoiceList.qml");
  // Only a plain pointer for the dialog to show; ownership is passed on separately below.
  options.contentModel = choice.get();
  auto dialog = std::make_unique<BaseDialog>(std::move(options));
  // From here the dialog deletes the list as its child. Until now the unique_ptr held it, so a
  // failure while making the dialog would not have leaked it.
  choice.release()->setParent(dialog.get());
  // Noted before the dialog is moved into the queue's instance, after which the local pointer is
  // empty.
  languageDialog = dialog.get();
  (void)deps.dialogs.show(DialogInstance{.type = DialogType::selectLanguage,
                                         .kind = DialogKind::standard,
                                         .dialog = std::move(dialog)});
}

void UserPageState::chooseLanguage(int index) {
  const auto& entries = supportedLocale();
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  const LocaleConfig& entry = entries[static_cast<size_t>(index)];
  // Choosing the language already shown posts no event and leaves the app's locale alone.
  if (entry.locale.languageTag() == state.tag) return;
  // The page's own tag changes first, so a listener that reads it on hearing the event finds the
  // new language.
  setState({.tag = entry.locale.languageTag()});
  EventBusUtils::postEvent(std::make_shared<LanguageChangeEvent>());
  deps.app.setLocale(entry.locale);
}

void UserPageState::openPrivacy() {
  deps.navigator.pushNamed(QStringLiteral("/privacy"));
}

void UserPageState::openFeedback() {
  // Matches by prefix, so "zh" and "zh-CN" both count as Chinese.
  if (state.tag.startsWith(QStringLiteral("zh"))) {
    deps.navigator.pushNamed(
        QStringLiteral("/showWebView"),
        QVariantMap{{QStringLiteral("url"), deps.settings.feedbackPageUrl},
                    {QStringLiteral("title"), Messages::text("myPageFeedback", "Feedback")}});
    return;
  }
  // Without a form opener the tap does nothing.
  if (deps.openFeedbackForm) deps.openFeedbackForm();
}

void UserPageState::openAbout() {
  deps.navigator.pushNamed(QStringLiteral("/about"));
}

void UserPageState::openDebug() {
  if (!showDebug()) return;
  // The debug page may not be registered, so a push that fails is logged instead of passing
  // unnoticed.
  if (!deps.navigator.pushNamed(QStringLiteral("/debug"))) {
    LogUtils::e(QStringLiteral("MyPage"), QStringLiteral("openDebug"),
                QStringLiteral("no page is registered for /debug"));
  }
}

void UserPageState::logout() {
  // The coroutine dereferences the user without a check of its own, so this test must come first.
  if (!deps.global.user()) return;
  detach(signOut(deps.global, QPointer<Navigator>(&deps.navigator)));
}

QCoro::Task<> UserPageState::signOut(Global& global, QPointer<Navigator> navigator) {
  LogUtils::i(QStringLiteral("Global"), QStringLiteral("pressLogout"),
              QStringLiteral("点击退出登录"));
  // User and account type are copied before signing out, since the sign-in screen is filled with
  // them afterwards, when the global data may no longer hold them.
  const User user = *global.user();
  const AccountType type = global.accountType();
  const QString account = type == AccountType::phone ? user.phone : user.email.value_or(QString());
  const QString dialCode = user.dialCode.value_or(mainlandDialCode);
  auto loggingOut = global.logOut();
  co_await std::move(loggingOut);
  // The navigator may have been destroyed during the wait; the user is signed out all the same,
  // just without a new screen.
  if (!navigator) co_return;
  navigator->pushNamed(QStringLiteral("/login"),
                       QVariantMap{{QStringLiteral("dialCode"), dialCode},
                                   {QStringLiteral("accountType"), accountTypeName(type)},
                                   {QStringLiteral("account"), account}});
}

}  // namespace veyrun

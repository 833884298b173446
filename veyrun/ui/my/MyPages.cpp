/*
 * Joins the user page and the safety centre to the app: two routes are mapped to their QML files,
 * and each page's view is built on request from one shared set of services. compose() sets this
 * up, making the MyPages, giving it to the QML engine and registering the routes.
 */
#include "ui/my/MyPages.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include "app/Global.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "ui/login/AccountPages.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// Explicit C++ ownership keeps the QML engine's garbage collector from deleting a view returned to
// QML; its lifetime is left to the owner it was made with.
template <typename T>
T* ownedByItsPage(T* view) {
  QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
  return view;
}

}  // namespace

MyPages::MyPages(Deps deps, QObject* parent) : QObject(parent), deps(std::move(deps)) {}

MyPages::~MyPages() = default;

void MyPages::registerPages() {
  Routes::registerPage(QStringLiteral("/my"),
                       {QUrl(QStringLiteral("qrc:/ui/my/user_page/UserPage.qml")), {}});
  Routes::registerPage(QStringLiteral("/safeCenter"),
                       {QUrl(QStringLiteral("qrc:/ui/my/safeCenter/SafeCenterPage.qml")), {}});
}

MyPages& MyPages::compose(Navigator& navigator, QQmlContext& context, TimerSource& timers,
                          AppController& app, AccountPages& account,
                          std::function<void(QObject& page)> watchDevice,
                          std::function<void()> exportLog) {
  // The navigator is the parent and deletes this object, so no other owner is needed.
  auto* pages = new MyPages(Deps{.navigator = navigator,
                                 .dialogs = OvDialog::instance(),
                                 .global = Global::instance(),
                                 .toasts = ToastService::instance(),
                                 .timers = timers,
                                 .registry = ControllerRegistry::instance(),
                                 .app = app,
                                 .account = account,
                                 .watchDevice = std::move(watchDevice)},
                            &navigator);
  // Set before the engine gets the object, because safeCenterView() copies it into each view and a
  // view made earlier would keep an empty one.
  pages->exportLog = std::move(exportLog);
  MyPages::provide(*context.engine(), *pages);
  registerPages();
  return *pages;
}

UserPageState* MyPages::userView(QObject* owner) {
  // Settings are read anew for each view, so a changed preference counts from the next one made.
  // The feedback callback holds a reference to the AccountPages, which must outlive the view.
  return ownedByItsPage(new UserPageState(
      UserPageState::Deps{
          .navigator = deps.navigator,
          .dialogs = deps.dialogs,
          .global = deps.global,
          .registry = deps.registry,
          .app = deps.app,
          .settings = UserPageSettings::fromPreferences(deps.global.prefs()),
          .openFeedbackForm = [&account = deps.account] { account.openFeedback(); },
          .watchDevice = deps.watchDevice,
      },
      owner));
}

SafeCenterController* MyPages::safeCenterView(QObject* owner) {
  return ownedByItsPage(new SafeCenterController(
      SafeCenterController::Deps{
          .navigator = deps.navigator,
          .dialogs = deps.dialogs,
          .global = deps.global,
          .toasts = deps.toasts,
          .timers = deps.timers,
          .settings = SafeCenterSettings::fromPreferences(deps.global.prefs()),
          .pack = {},
          .upload = {},
          .exportLog = exportLog,
      },
      owner));
}

}  // namespace veyrun

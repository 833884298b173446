/*
 * Builds the form states for the two CORS pages from one shared set of services and registers the
 * settings page's route. Each form is parented to the page that asks for it and marked as owned by
 * C++, so its lifetime follows that parent.
 */
#include "kavo/ui/settings/cors/CorsPages.h"

#include <QQmlEngine>

#include "kavo/route/KavoRoutes.h"
#include "kavo/ui/settings/cors/CorsServerAddPage.h"
#include "kavo/ui/settings/cors/CorsSettingFormState.h"
#include "route/Navigator.h"

namespace kavo {

CorsPages::CorsPages(Deps given, QObject* parent) : QObject(parent), deps(given) {}

void CorsPages::registerRoutes(const QUrl& root) {
  // The root must end in a slash, since resolving replaces the last path segment: "/app/" gives
  // "/app/kavo/...", but "/app" gives "/kavo/...".
  KavoRoutes::registerPage(
      QStringLiteral("/CORSSettingsPage"),
      root.resolved(QUrl(QStringLiteral("kavo/ui/settings/cors/CORSSettingsPage.qml"))));
}

cors_settings::CorsSettingFormState* CorsPages::createCorsSettingForm(QObject* owner) {
  auto* made = new cors_settings::CorsSettingFormState(
      cors_settings::CorsSettingFormState::Deps{
          .bloc =
              std::make_unique<CorsSettingsBloc>(CorsSettingsDeps{.receivers = deps.receivers,
                                                                  .configs = deps.configs,
                                                                  .oldAccounts = deps.oldAccounts}),
          .receivers = deps.receivers,
          .configs = deps.configs,
          .toasts = deps.toasts(),
          .modal = deps.modal,
          .openServerAdd =
              [navigator = &deps.navigator, root = deps.root] {
                // The callback holds the navigator's address and its own copy of the root, so it
                // does not depend on this object.
                navigator->pushPage(CorsServerAddPage::route(root));
              }},
      owner);
  // The page owns it; the engine's collector must not take it.
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  return made;
}

server_add::CorsSettingFormState* CorsPages::createServerAddForm(QObject* owner) {
  auto* made = new server_add::CorsSettingFormState(
      server_add::CorsSettingFormState::Deps{
          .configs = deps.configs, .toasts = deps.toasts(), .modal = deps.modal},
      owner);
  // The parent is what deletes the form, so the owner must not be null.
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  return made;
}

}  // namespace kavo

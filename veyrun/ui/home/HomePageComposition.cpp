#include "ui/home/HomePageComposition.h"

#include <QQmlContext>
#include <QQmlEngine>

#include "app/ShellController.h"
#include "ui/home/HomePageServices.h"

namespace veyrun {

QUrl homePageUrl() {
  return QUrl(QStringLiteral("qrc:/ui/home/HomePage.qml"));
}

void composeHomePage(QQmlContext& context, SlamDataHelper& hub, TimerSource& timers,
                     std::function<CloudEnginManager&()> viewer, HomePageBaseFactory makeBase) {
  ShellController::registerDesktopPage(DesktopMenuKey::home, homePageUrl());
  // Parented to the root context, the services outlive the app-wide controller registry,
  // whose clearing at the end of the run destroys the page's registered controllers first.
  auto* services =
      new HomePageServices(context, hub, timers, std::move(viewer), std::move(makeBase), &context);
  HomePageServices::provide(*context.engine(), *services);
}

}  // namespace veyrun

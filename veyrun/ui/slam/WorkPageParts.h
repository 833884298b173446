#pragma once

#include <functional>
#include <map>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "route/ControllerRegistry.h"
#include "ui/slam/StatsDashboardController.h"
#include "ui/slam/settings/DeviceRenameController.h"
#include "ui/slam/settings/SlamSettingsController.h"
#include "ui/slam/waring/SlamWaringController.h"
#include "widgets/EngineProvided.h"

namespace veyrun {

class SlamDevice;
class SlamPageController;
class ToastLayer;
class WaringSources;

// What the work page's banner, dashboard, settings menu and rename dialog are made from.
// Every reference outlives the parts.
struct WorkPagePartsDeps {
  ControllerRegistry& controllers;
  std::function<WaringSources&()> waringSources;
  TimerSource& timers;
  SystemMemory& memory;
  StatsDashboardController::LossRates lossRates;
  // The dashboard's memory section shows in the development environment only.
  bool showMemory = false;
  ToastLayer& toasts;
  // The write of a scanner's new name.
  std::function<DeviceRenameController::WriteName(SlamDevice&)> renameWriter;
};

// How the work page's QML gets the controllers of its banner, dashboard, settings menu and
// rename dialog: each is registered in the controller registry while its part is shown and
// closed when the part goes. The singleton WorkPageParts the composition gives the engine.
// UI thread only.
class WorkPageParts final : public QObject, public EngineProvided<WorkPageParts> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit WorkPageParts(WorkPagePartsDeps deps, QObject* parent = nullptr);
  ~WorkPageParts() override;

  // A banner's controller under "waring" and a random number, registered with the sources.
  Q_INVOKABLE veyrun::SlamWaringController* openWaring();
  Q_INVOKABLE veyrun::StatsDashboardController* openDashboard();
  // The menu's page area; an open one is reused.
  Q_INVOKABLE veyrun::SlamSettingsController* openSettingsMenu();
  // The rename dialog of the work page controller's scanner, starting from its name.
  Q_INVOKABLE veyrun::DeviceRenameController* openRename(QObject* workPage);
  // Removes a part's controller from the registry, which closes it.
  Q_INVOKABLE void close(QObject* part);

  [[nodiscard]] static QString settingsMenuName() {
    return QStringLiteral("SlamSettingsController");
  }

 private:
  QObject* registerPart(const QString& name, ControllerRegistry::Factory factory);

  WorkPagePartsDeps deps;
  std::map<QObject*, QString> names;
};

}  // namespace veyrun

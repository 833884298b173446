#pragma once

#include <functional>
#include <map>

#include <QObject>
#include <QString>

#include "route/ControllerRegistry.h"
#include "ui/slam/StatsDashboardController.h"
#include "ui/slam/settings/DeviceRenameController.h"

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
// closed when the part goes. `workPageParts` in the root context. UI thread only.
class WorkPageParts final : public QObject {
  Q_OBJECT

 public:
  explicit WorkPageParts(WorkPagePartsDeps deps, QObject* parent = nullptr);
  ~WorkPageParts() override;

  // A banner's controller under "waring" and a random number, registered with the sources.
  Q_INVOKABLE QObject* openWaring();
  Q_INVOKABLE QObject* openDashboard();
  // The menu's page area; an open one is reused.
  Q_INVOKABLE QObject* openSettingsMenu();
  // The rename dialog of the work page controller's scanner, starting from its name.
  Q_INVOKABLE QObject* openRename(QObject* workPage);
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

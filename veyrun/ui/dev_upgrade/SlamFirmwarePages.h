#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "widgets/EngineProvided.h"

class QQmlContext;

namespace veyrun {

class ControllerRegistry;
class KeepAwake;
class SlamFirmwareController;
class TimerSource;

// How the firmware list reaches its controller: `SlamFirmwarePages.to()` in QML, the
// registry's one instance. UI thread only; the registry outlives it.
class SlamFirmwarePages : public QObject, public EngineProvided<SlamFirmwarePages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_MOC_INCLUDE("ui/dev_upgrade/SlamFirmwareController.h")

 public:
  explicit SlamFirmwarePages(ControllerRegistry& controllers, QObject* parent = nullptr);

  // The registered SlamFirmwareController, made on first use; null without a registration.
  Q_INVOKABLE veyrun::SlamFirmwareController* to() const;

 private:
  ControllerRegistry& controllers;
};

// The firmware list and upgrade routes, the list controller's registration over the firmware
// repository of the run (made when the page first asks), and the singletons SlamFirmwarePages
// and DevUpgradePages of the context's engine. The pages' waits run on `timers`, and an upgrade
// keeps the display awake through `keepAwake`; both outlive the pages.
void composeFirmwarePages(ControllerRegistry& controllers, QQmlContext& context,
                          TimerSource& timers, KeepAwake& keepAwake);

}  // namespace veyrun

#pragma once

#include <QObject>

class QQmlContext;

namespace veyrun {

class ControllerRegistry;
class KeepAwake;
class TimerSource;

// How the firmware list reaches its controller: `slamFirmwarePages.to()` in QML, the
// registry's one instance. UI thread only; the registry outlives it.
class SlamFirmwarePages : public QObject {
  Q_OBJECT

 public:
  explicit SlamFirmwarePages(ControllerRegistry& controllers, QObject* parent = nullptr);

  // The registered SlamFirmwareController, made on first use; null without a registration.
  Q_INVOKABLE QObject* to() const;

 private:
  ControllerRegistry& controllers;
};

// The firmware list and upgrade routes, the list controller's registration over the firmware
// repository of the run (made when the page first asks), and `slamFirmwarePages` and
// `devUpgradePages` in the root context. The pages' waits run on `timers`, and an upgrade keeps
// the display awake through `keepAwake`; both outlive the pages.
void composeFirmwarePages(ControllerRegistry& controllers, QQmlContext& context,
                          TimerSource& timers, KeepAwake& keepAwake);

}  // namespace veyrun

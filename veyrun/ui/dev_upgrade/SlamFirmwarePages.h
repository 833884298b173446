#pragma once

#include <QObject>

class QQmlContext;

namespace veyrun {

class ControllerRegistry;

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
// `devUpgradePages` in the root context.
void composeFirmwarePages(ControllerRegistry& controllers, QQmlContext& context);

}  // namespace veyrun

#pragma once

#include <functional>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "slam/controllers/SlamDevice.h"
#include "ui/dev_upgrade/DevUpgradePageController.h"
#include "widgets/EngineProvided.h"

namespace veyrun {

// Makes an upgrade page's state when the page is built; QML reaches it as the singleton
// DevUpgradePages. UI thread only.
class DevUpgradePages : public QObject, public EngineProvided<DevUpgradePages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // `deps` gives the services as they stand when a page is made; none while they are not up.
  explicit DevUpgradePages(std::function<std::optional<DevUpgradePageDeps>()> deps,
                           QObject* parent = nullptr);

  // The state of the page of `device` (a SlamDevice), owned by `owner`; null for another
  // object or before the services are up.
  Q_INVOKABLE veyrun::DevUpgradePageController* page(QObject* device, QObject* owner);

 private:
  std::function<std::optional<DevUpgradePageDeps>()> deps;
};

namespace qml {

// The scanner an upgrade page is built for, as its route hands it over.
struct SlamDeviceForeign {
  Q_GADGET
  QML_FOREIGN(veyrun::SlamDevice)
  QML_NAMED_ELEMENT(SlamDevice)
  QML_UNCREATABLE("a scanner of the repository")
};

}  // namespace qml
}  // namespace veyrun

#pragma once

#include <functional>

#include <QObject>

#include "ui/dev_upgrade/DevUpgradePageController.h"

namespace veyrun {

// Makes an upgrade page's state when the page is built; QML reaches it as `devUpgradePages`.
// UI thread only.
class DevUpgradePages : public QObject {
  Q_OBJECT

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

}  // namespace veyrun

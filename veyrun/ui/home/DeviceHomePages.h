#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "ui/home/DeviceHomeView.h"
#include "widgets/EngineProvided.h"

namespace veyrun {

// How the device grid reaches its view: `DeviceHomePages.view(page)` in QML, a view owned by
// the page item. UI thread only.
class DeviceHomePages : public QObject, public EngineProvided<DeviceHomePages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit DeviceHomePages(std::function<DeviceHomeViewDeps()> deps, QObject* parent = nullptr);

  // A new view for the page, parented to it; null without services.
  Q_INVOKABLE veyrun::DeviceHomeView* view(QObject* page);

 private:
  std::function<DeviceHomeViewDeps()> deps;
};

}  // namespace veyrun

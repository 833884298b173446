#pragma once

#include <functional>

#include <QObject>

#include "ui/home/DeviceHomeView.h"

namespace veyrun {

// How the device grid reaches its view: `deviceHomePages.view(page)` in QML, a view owned by
// the page item. UI thread only.
class DeviceHomePages : public QObject {
  Q_OBJECT

 public:
  explicit DeviceHomePages(std::function<DeviceHomeViewDeps()> deps, QObject* parent = nullptr);

  // A new view for the page, parented to it; null without services.
  Q_INVOKABLE QObject* view(QObject* page);

 private:
  std::function<DeviceHomeViewDeps()> deps;
};

}  // namespace veyrun

#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "ui/about/AboutPageController.h"
#include "widgets/EngineProvided.h"

namespace veyrun {

// Makes the about page's state when a page is built; QML reaches it as the
// singleton `DesktopPages`. UI thread only.
class AboutPageFactory : public QObject, public EngineProvided<AboutPageFactory> {
  Q_OBJECT
  QML_NAMED_ELEMENT(DesktopPages)
  QML_SINGLETON

 public:
  // `package` gives the installed package as the global state knows it at
  // the moment a page is made.
  explicit AboutPageFactory(std::function<PackageInfo()> package, QObject* parent = nullptr);

  // A page's state, owned by `owner` (the factory when null).
  Q_INVOKABLE veyrun::AboutPageController* aboutPage(QObject* owner);

 private:
  std::function<PackageInfo()> package;
};

}  // namespace veyrun

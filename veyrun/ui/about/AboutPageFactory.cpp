#include "ui/about/AboutPageFactory.h"

namespace veyrun {

AboutPageFactory::AboutPageFactory(std::function<PackageInfo()> package, QObject* parent)
    : QObject(parent), package(std::move(package)) {}

AboutPageController* AboutPageFactory::aboutPage(QObject* owner) {
  // Parented, so QML's garbage collector leaves it to its owner.
  return new AboutPageController(package(), owner ? owner : this);
}

}  // namespace veyrun

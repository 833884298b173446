/*
 * Moves the given package record into the about page's controller.
 */
#include "ui/about/AboutPageController.h"

namespace veyrun {

AboutPageController::AboutPageController(PackageInfo package, QObject* parent)
    : QObject(parent), package(std::move(package)) {}

}  // namespace veyrun

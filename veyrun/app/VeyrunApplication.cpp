/*
 * Passes each event through runGuarded(), so an exception escaping its delivery is recorded and
 * notify() returns false.
 */
#include "app/VeyrunApplication.h"

#include "app/UncaughtErrors.h"

namespace veyrun {

VeyrunApplication::VeyrunApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}

bool VeyrunApplication::notify(QObject* receiver, QEvent* event) {
  return UncaughtErrors::runGuarded([&] { return QGuiApplication::notify(receiver, event); });
}

}  // namespace veyrun

#include "app/PreferencesLock.h"

#include <QLockFile>
#include <QSettings>

namespace veyrun {

void removeStalePreferencesLock() {
  // QSettings guards its writes with this lock file; a lock whose holder is gone counts as
  // stale and is taken over, and letting it go removes the file.
  QLockFile lock(QSettings().fileName() + QStringLiteral(".lock"));
  if (lock.tryLock(0)) lock.unlock();
}

}  // namespace veyrun

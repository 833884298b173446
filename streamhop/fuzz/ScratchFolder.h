#pragma once

#include <QDir>
#include <QTemporaryDir>

namespace streamhop::fuzz {

// A private folder for the files a target saves, in memory where the machine has /dev/shm:
// the config writer syncs every file it saves.
inline QString scratchTemplate() {
  const QString base =
      QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
  return base + QStringLiteral("/streamhop-fuzz-XXXXXX");
}

}  // namespace streamhop::fuzz

#pragma once

#include <QProcess>
#include <QString>

#include "TimeFactor.h"

namespace veyrun::test {

// The sqlite3 command-line tool: an independent reader of store files.
struct ShellResult {
  int exitCode = -1;
  QString out;
  QString err;
};

inline ShellResult sqliteShell(const QString& file, const QString& sql) {
  QProcess shell;
  shell.start(QStringLiteral("sqlite3"), {file, sql});
  shell.waitForFinished(veyrun_test::scaledMs(10000));
  return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()).trimmed(),
          QString::fromUtf8(shell.readAllStandardError()).trimmed()};
}

}  // namespace veyrun::test

/*
 * Runs one script to its end and returns its exit code and both outputs; a script that does not
 * start, crashes or outlasts the limit leaves exitCode at -1.
 */
#include "support/Python.h"
#include "TimeFactor.h"

#include <QProcess>

namespace streamhop::test {

PythonRun runPython(const QString& script, const QStringList& arguments,
                    const QByteArray& stdinData) {
  QProcess process;
  process.start(QStringLiteral(STREAMHOP_PYTHON),
                QStringList{QStringLiteral("-c"), script} + arguments);
  PythonRun run;
  if (!process.waitForStarted(veyrun_test::scaledMs(5000))) return run;
  process.write(stdinData);
  // Lets a script that reads its input to the end see that end instead of waiting for more.
  process.closeWriteChannel();
  if (!process.waitForFinished(veyrun_test::scaledMs(30000))) {
    process.kill();
    process.waitForFinished(veyrun_test::scaledMs(5000));
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.output = process.readAllStandardOutput();
  run.errors = process.readAllStandardError();
  return run;
}

}  // namespace streamhop::test

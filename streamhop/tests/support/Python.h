#pragma once

#include <QByteArray>
#include <QStringList>

namespace streamhop::test {

struct PythonRun {
  int exitCode = -1;
  QByteArray output;  // standard output
  QByteArray errors;  // standard error
};

// Runs Debian's python3 with a script given as text; stdinData goes to its input.
PythonRun runPython(const QString& script, const QStringList& arguments = {},
                    const QByteArray& stdinData = {});

}  // namespace streamhop::test

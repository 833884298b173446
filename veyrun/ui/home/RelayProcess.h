#pragma once

#include <chrono>
#include <memory>

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>

#include <qcoro/qcorotask.h>

#include "ui/home/RelayTrouble.h"
#include "utils/OwnedTask.h"
#include "utils/Result.h"

namespace veyrun {

enum class RelayError {
  notExecutable,    // the program is not an absolute path to an executable file
  noWorkingFolder,  // the working folder or its "config.yaml" cannot be made
  startFailed,      // the process did not start
  running,          // a relay of this object is still running
};

// What one relay start needs.
struct RelayLaunch {
  QString program;  // absolute path; never looked up on the search path
  // Holds the relay's "config.yaml" (made empty, owner-only, when missing: in this mode the
  // relay only needs the file to exist) and its log folder.
  QString workingFolder;
  QString sn;
  QString code;  // goes only into the child's environment
  std::chrono::milliseconds startTimeout{5000};
};

// The relay program as a child process: started with an argument list, never a shell, and
// with the link code in STREAMHOP_SECRET so no other local user can read it on the command
// line. The relay picks its data port itself and prints it on the stdout only we read; both
// its output streams are echoed to the app's console with the code masked, and the last
// error it printed is kept for the user. UI thread only.
class RelayProcess : public QObject, public TaskOwner {
  Q_OBJECT

 public:
  static constexpr auto portLinePrefix = "protocol_local_port=";

  explicit RelayProcess(QObject* parent = nullptr);
  // Kills a running relay.
  ~RelayProcess() override;

  // Starts the relay; completes once it has started or failed to.
  [[nodiscard]] OwnedTask<Result<void, RelayError>> start(RelayLaunch launch);
  // Kills the relay, if one runs; `exited` follows once it has ended.
  void kill();
  [[nodiscard]] bool isRunning() const;
  // The relay printed its port line.
  [[nodiscard]] bool hasPrintedPort() const { return portSeen; }
  // The last error line of this run, code masked and without the relay's time stamp. The relay
  // prints some refusals (a missing serial or code) on its output, so without an error line it
  // is the last output line; empty when it printed nothing.
  [[nodiscard]] QString lastErrorLine() const {
    return lastError.isEmpty() ? lastOutput : lastError;
  }

 signals:
  // The relay printed the local port it listens on (127.0.0.1 only).
  void portReady(quint16 port);
  // The relay told what keeps its link from coming up now (none once a step went through).
  void troubleChanged(RelayTrouble trouble);
  // The relay ended; `status` is its exit status (-1 when it crashed or was killed).
  void exited(int status);

 private:
  void readOutput();
  void readErrors();
  [[nodiscard]] QString masked(QString line) const;
  void echo(const QString& line) const;
  void keepError(const QString& line);
  [[nodiscard]] static Result<void, RelayError> prepareWorkingFolder(const QString& folder);
  void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
  void dropProcess();

  std::unique_ptr<QProcess> process;
  QStringDecoder decoder{QStringDecoder::Utf8};
  QStringDecoder errorDecoder{QStringDecoder::Utf8};
  QString pendingLine;
  QString pendingError;
  QString secret;
  QString lastError;
  QString lastOutput;
  bool portSeen = false;
  bool usageSeen = false;
};

}  // namespace veyrun

#pragma once

#include <memory>

#include <QObject>

class QSocketNotifier;

namespace veyrun {

// SIGTERM, SIGINT and SIGHUP as a Qt signal on the event loop: the handler only writes the
// signal's number into a pipe this object reads. While it lives the process no longer ends on
// them by itself; the previous dispositions come back when it goes. One per process, UI thread.
class EndSignals : public QObject {
  Q_OBJECT

 public:
  explicit EndSignals(QObject* parent = nullptr);
  ~EndSignals() override;
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // False when the pipe or a handler could not be set up (then nothing was changed).
  [[nodiscard]] bool isInstalled() const { return installed; }

 signals:
  // One of the signals arrived; `number` is its number.
  void received(int number);

 private:
  void readPipe();

  int readEnd = -1;
  bool installed = false;
  std::unique_ptr<QSocketNotifier> notifier;
};

}  // namespace veyrun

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

 signals:
  // One or more of the signals arrived since the last wake-up; `number` is the first one's.
  void received(int number);

 private:
  void readPipe();

  int readEnd = -1;
  // Whether the handlers are ours, to be put back when this goes.
  bool installed = false;
  std::unique_ptr<QSocketNotifier> notifier;
};

}  // namespace veyrun

#include "app/EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <QLoggingCategory>
#include <QSocketNotifier>

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(endLog, "veyrun.app.signals")

constexpr std::array<int, 3> endSignals{SIGTERM, SIGINT, SIGHUP};

// The handler's only state: the pipe's write end, -1 while no object listens.
std::atomic<int> writeEnd{-1};
std::array<struct sigaction, endSignals.size()> previous{};

void onSignal(int number) {
  const int saved = errno;
  const int fd = writeEnd.load();
  const auto byte = static_cast<unsigned char>(number);
  // A full pipe already holds a wake-up; losing this byte loses nothing.
  if (fd >= 0) (void)!::write(fd, &byte, 1);
  errno = saved;
}
}  // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    qCWarning(endLog) << "no pipe for the end signals:" << strerror(errno);
    return;
  }
  readEnd = ends[0];
  writeEnd = ends[1];
  notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
  connect(notifier.get(), &QSocketNotifier::activated, this, &EndSignals::readPipe);
  struct sigaction action {};
  action.sa_handler = &onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < endSignals.size(); ++i) {
    if (::sigaction(endSignals[i], &action, &previous[i]) != 0) {
      qCWarning(endLog) << "no handler for signal" << endSignals[i] << strerror(errno);
      continue;
    }
    // Started by nohup: the hang-up stays ignored, as the user asked.
    if (endSignals[i] == SIGHUP && previous[i].sa_handler == SIG_IGN) {
      (void)::sigaction(SIGHUP, &previous[i], nullptr);
    }
  }
  installed = true;
}

EndSignals::~EndSignals() {
  if (installed) {
    for (std::size_t i = 0; i < endSignals.size(); ++i) {
      (void)::sigaction(endSignals[i], &previous[i], nullptr);
    }
  }
  notifier.reset();
  if (const int fd = writeEnd.exchange(-1); fd >= 0) ::close(fd);
  if (readEnd >= 0) ::close(readEnd);
}

void EndSignals::readPipe() {
  // Signals that came together are one request to end: the pipe is drained and heard once.
  std::array<unsigned char, 16> bytes{};
  std::optional<int> first;
  ssize_t count = 0;
  while ((count = ::read(readEnd, bytes.data(), bytes.size())) > 0) {
    for (ssize_t i = 0; i < count; ++i) {
      qCInfo(endLog) << "signal" << bytes[static_cast<std::size_t>(i)] << "received: ending";
      if (!first) first = bytes[static_cast<std::size_t>(i)];
    }
  }
  if (first) emit received(*first);
}

}  // namespace veyrun

/*
 * Fetches a caster's source table over a plain TCP socket and turns its "STR" lines into rows.
 * get() is a coroutine that waits on one Completion; the socket's signals and a timer report
 * through finish, and the first report decides the outcome. The answer counts as complete when the
 * connection closes, and only then is it parsed.
 */
#include "kavo/rtk/core/NtripSourceGetter.h"

#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTcpSocket>

#include "kavo/rtk/core/Completion.h"
#include "kavo/rtk/core/RtkConsole.h"

namespace kavo {
namespace {

// No error means the connection ended normally and the answer can be parsed.
struct FetchOutcome {
  std::optional<NtripFetchError> error;
  QString detail;
};

}  // namespace

QList<MountPointInfo> NtripSourceGetter::parseSourceTable(const QByteArray& answer) {
  std::vector<QByteArrayView> lines;  // the "STR" lines, each decoded on its own below
  for (qsizetype start = 0; start < answer.size();) {
    qsizetype end = answer.indexOf('\n', start);
    if (end < 0) end = answer.size();
    // A view into answer without the line feed; a carriage return before it stays in the row's
    // data. A last line without a line feed counts too.
    const QByteArrayView line(answer.constData() + start, end - start);
    if (line.startsWith("STR")) lines.push_back(line);
    start = end + 1;
  }
  // Rows are not cheap to move: the list is made at its final size.
  QList<MountPointInfo> rows;
  rows.reserve(qsizetype(lines.size()));
  const qint64 now = MountPointInfo::decodeStamp();
  const QString zero = QStringLiteral("0");
  for (const QByteArrayView line : lines) {
    MountPointInfo& row = rows.emplaceBack();
    row.time = now;
    row.count = zero;
    // Taken after the row was added, so numbering starts at 1.
    row.index = QString::number(rows.size());
    row.data = QString::fromUtf8(line);
    row.isFormDevice = false;
  }
  return rows;
}

QCoro::Task<veyrun::Result<QList<MountPointInfo>, NtripFetchError>> NtripSourceGetter::get(
    QString host, quint16 port) {
  qCDebug(rtkConsole).noquote() << "---" + host + ":" + QString::number(port) + "---";
  QTcpSocket socket;
  veyrun::TimerSource::Handle limit = 0;
  QByteArray answer;
  bool answering = false;
  Completion<FetchOutcome> done;
  // The coroutine resumes on a later turn, never inside the socket's own signal.
  const auto finish = [&done](FetchOutcome outcome) {
    if (const auto waiter = done.complete(std::move(outcome))) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
  };
  const auto take = [&] {
    answer += socket.readAll();
    // Checked after appending, so the buffer may pass the limit by one read before the fetch ends.
    if (answer.size() > settings.maxAnswerBytes) {
      finish({NtripFetchError::tooLarge,
              QStringLiteral("answer larger than %1 bytes").arg(settings.maxAnswerBytes)});
    }
  };
  // One timer serves both phases: once connected, the answer limit replaces the connect limit. It
  // spans the whole answer and is not restarted by incoming data.
  const auto startLimit = [&](std::chrono::milliseconds span) {
    timers.cancel(limit);
    limit = timers.startSingleShot(span, [&] {
      finish({NtripFetchError::timedOut, answering ? QStringLiteral("no complete answer in time")
                                                   : QStringLiteral("connect timed out")});
    });
  };
  QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] {
    answering = true;
    startLimit(settings.answerTimeout);
    socket.write(request, sizeof(request) - 1);
  });
  QObject::connect(&socket, &QTcpSocket::readyRead, &socket, take);
  QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [&] {
    // Picks up bytes still unread; if they break the size limit, that failure is already stored
    // and the finish below has no effect.
    take();
    finish({});
  });
  QObject::connect(
      &socket, &QTcpSocket::errorOccurred, &socket, [&](QAbstractSocket::SocketError error) {
        // The caster's close ends the answer; disconnected follows.
        if (error == QAbstractSocket::RemoteHostClosedError && answering) return;
        finish({answering ? NtripFetchError::socketError : NtripFetchError::connectFailed,
                socket.errorString()});
      });
  startLimit(settings.connectTimeout);
  socket.connectToHost(host, port);
  const FetchOutcome outcome = co_await done.awaiter();
  // The handlers hold references to locals and abort() can emit disconnected, so they are cut off
  // before the socket is aborted and destroyed.
  QObject::disconnect(&socket, nullptr, nullptr, nullptr);
  timers.cancel(limit);
  socket.abort();
  if (outcome.error) {
    qCDebug(rtkConsole).noquote() << "---error---" + outcome.detail;
    co_return veyrun::failure(*outcome.error, outcome.detail);
  }
  co_return parseSourceTable(answer);
}

}  // namespace kavo

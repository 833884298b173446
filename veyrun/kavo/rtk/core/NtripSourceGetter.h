#pragma once

#include <chrono>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QString>

#include "kavo/rtk/core/model/OrvelRecords.h"
#include "utils/Result.h"
#include "widgets/dialog/TimerSource.h"

namespace kavo {

// Bounds of one source-table fetch; tests shorten them.
struct NtripSourceSettings {
  std::chrono::milliseconds connectTimeout{3000};
  // The whole answer, from the request to the caster's close.
  std::chrono::milliseconds answerTimeout{10000};
  qsizetype maxAnswerBytes = 4 * 1024 * 1024;
};

enum class NtripFetchError { connectFailed, socketError, timedOut, tooLarge };

// Fetches an NTRIP caster's source table over TCP. The request is fixed bytes: host and port
// only choose where to connect. One getter per fetch. UI thread only.
class NtripSourceGetter {
 public:
  static constexpr char request[] =
      "GET / HTTP/1.1\r\nUser-Agent: NTRIP ORVEL-V1.0/1.0\r\nAccept: */*\r\n"
      "Connection: close\r\n\r\n";

  // `timers` must outlive the fetch.
  explicit NtripSourceGetter(veyrun::TimerSource& timers, NtripSourceSettings settings = {})
      : timers(timers), settings(settings) {}

  // The "STR" rows once the caster closed the connection, possibly none; fails on a connect
  // or socket error, past the answer time-out or past the size cap.
  [[nodiscard]] QCoro::Task<veyrun::Result<QList<MountPointInfo>, NtripFetchError>> get(
      QString host, quint16 port);

  // Every line (split at line feeds) that begins with "STR" as a row: count "0", index its
  // number from 1, data the whole line (its carriage return kept), decoded as UTF-8 with
  // invalid bytes replaced.
  [[nodiscard]] static QList<MountPointInfo> parseSourceTable(const QByteArray& answer);

 private:
  veyrun::TimerSource& timers;
  NtripSourceSettings settings;
};

}  // namespace kavo

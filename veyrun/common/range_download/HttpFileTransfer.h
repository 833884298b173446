#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "common/range_download/ContentRange.h"
#include "utils/CancelToken.h"

class QNetworkAccessManager;

namespace veyrun {

// How long a transfer may wait: for the answer's headers, and for any next byte.
struct TransferTimeouts {
  std::chrono::milliseconds connect{60000};
  std::chrono::milliseconds inactivity{30000};
};

enum class TransferErrorKind { network, status, protocol, file, cancelled, timeout };

struct TransferError {
  TransferErrorKind kind = TransferErrorKind::network;
  QString message;
};

// What the server answered to one GET whose body went into a file.
struct TransferAnswer {
  int status = 0;
  QString reason;
  std::optional<ContentRange> contentRange;
  std::optional<qint64> contentLength;
  // Body bytes written into the file by this request.
  qint64 written = 0;
};

using TransferResult = tl::expected<TransferAnswer, TransferError>;

// One GET streamed into a file (created, or emptied when it exists, unless appended to).
struct FileRequest {
  QUrl url;
  // First and last byte, both included; none asks for the whole file.
  std::optional<std::pair<qint64, qint64>> range;
  QString file;
  // Bytes received by this request and the bytes its answer announced (-1 when unknown).
  std::function<void(qint64 received, qint64 expected)> progress = {};
  // The range is only a probe: a whole-file (200) answer ends the request at its headers, with
  // that status and nothing written, instead of failing it.
  bool probe = false;
  // The size of the whole file the range must belong to, once known.
  std::optional<qint64> expectedTotal = {};
  // The body goes after the bytes the file already holds.
  bool append = false;
};

// Runs one request to its end. An error status, a ranged request answered with another range
// or without one, a file that cannot be written, a cancelled token or a time-out fail it; the
// file keeps what was written before. An error answer's body is never written.
[[nodiscard]] QCoro::Task<TransferResult> streamToFile(QNetworkAccessManager& network,
                                                       FileRequest request, CancelToken token,
                                                       TransferTimeouts timeouts);

[[nodiscard]] QString transferErrorText(const TransferError& error);

}  // namespace veyrun

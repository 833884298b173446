#pragma once

#include <functional>
#include <memory>
#include <variant>

#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "common/range_download/HttpFileTransfer.h"
#include "utils/CancelToken.h"

namespace veyrun {

enum class DownloadErrorType { Md5Error };

// The package is not the one the digest names, or no digest was given to prove it.
struct DownloadError {
  DownloadErrorType type = DownloadErrorType::Md5Error;
  [[nodiscard]] QString toString() const { return QStringLiteral("md5 校验异常"); }
};

// The file could not be read for its digest.
struct DigestFileError {
  QString message;
};

// Why a download did not give a proven package.
using DownloadFault = std::variant<DownloadError, TransferError, DigestFileError>;

[[nodiscard]] QString downloadFaultText(const DownloadFault& fault);
[[nodiscard]] inline bool isDigestFault(const DownloadFault& fault) {
  return std::holds_alternative<DownloadError>(fault);
}

struct RangeDownloadCallbacks {
  std::function<void(const DownloadFault&)> onFail;
  std::function<void(qint64 received, qint64 total)> onProgress;
  std::function<void()> onSuccess;
};

// Downloads `url` to `savePath` by byte ranges and proves it by `md5`: the file gets the name
// `savePath` only once whole and proven, so a kill at any step leaves no unproven file there.
// The digest test reports through exactly one of onSuccess and onFail; a package that fails it
// is deleted first, with the pieces it was made of. An
// empty digest, or a download that does not complete, ends the task with its fault instead,
// calling neither, and leaves the piece files for the next attempt. Progress never goes back;
// a count beyond the total cancels the job.
[[nodiscard]] QCoro::Task<tl::expected<void, DownloadFault>> rangeDownload(
    QString url, QString savePath, CancelToken cancelToken, RangeDownloadCallbacks callbacks,
    QString md5, TransferTimeouts timeouts = {});

}  // namespace veyrun

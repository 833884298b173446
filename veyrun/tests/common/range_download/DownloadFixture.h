#pragma once

#include <optional>
#include <vector>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "common/range_download/Download.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

// Bytes that differ from any other test's: a seeded generator per size and seed.
inline QByteArray packageBytes(qint64 size, quint32 seed = 7) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator generator(seed + static_cast<quint32>(size));
  for (qint64 i = 0; i < size; ++i) bytes[i] = static_cast<char>(generator.generate() & 0xff);
  return bytes;
}

// The digest of coreutils' md5sum, a second opinion beside the app's own.
inline QString md5sumOf(const QString& path) {
  QProcess md5sum;
  md5sum.start(QStringLiteral("md5sum"), {path});
  if (!md5sum.waitForFinished(veyrun_test::scaledMs(60000)) || md5sum.exitCode() != 0) return {};
  return QString::fromLatin1(md5sum.readAllStandardOutput().split(' ').value(0));
}

inline QString md5Of(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What one rangeDownload call reported.
struct DownloadRun {
  tl::expected<void, DownloadFault> result;
  bool succeeded = false;
  std::optional<DownloadFault> failed;
  std::vector<std::pair<qint64, qint64>> progress;
};

inline DownloadRun runDownload(const QString& url, const QString& target, const QString& md5,
                               TransferTimeouts timeouts = {}) {
  DownloadRun run{.result = {}, .succeeded = false, .failed = std::nullopt, .progress = {}};
  RangeDownloadCallbacks callbacks{
      .onFail = [&run](const DownloadFault& fault) { run.failed = fault; },
      .onProgress = [&run](qint64 got, qint64 total) { run.progress.emplace_back(got, total); },
      .onSuccess = [&run] { run.succeeded = true; },
  };
  run.result = await(rangeDownload(url, target, CancelToken(), callbacks, md5, timeouts));
  return run;
}

// The files beside the target that a download may leave.
inline QStringList leftovers(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*temp*")}, QDir::Files);
}

}  // namespace veyrun::test

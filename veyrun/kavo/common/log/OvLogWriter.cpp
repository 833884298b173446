#include "kavo/common/log/OvLogWriter.h"

#include <map>
#include <memory>
#include <mutex>

#include <QDateTime>
#include <QLoggingCategory>

#include "kavo/common/log/LogRecord.h"
#include "kavo/common/log/LogRedaction.h"

namespace kavo {
namespace {
// Debug carries every line to the console and is off unless enabled.
Q_LOGGING_CATEGORY(lcLogWriter, "veyrun.kavo.log", QtInfoMsg)

const QString lineEnd = QStringLiteral("\r\n");
}  // namespace

OvLogWriter::OvLogWriter(Key, QString tag) : tag(std::move(tag)) {}

OvLogWriter& OvLogWriter::get(const QString& tag) {
  static std::mutex registryLock;
  static std::map<QString, std::unique_ptr<OvLogWriter>> writerMap;
  std::lock_guard guard(registryLock);
  auto& writer = writerMap[tag];
  if (!writer) writer = std::make_unique<OvLogWriter>(Key(), tag);
  return *writer;
}

veyrun::Result<void, LogFileError> OvLogWriter::save(const QString& text) {
  return append(redactSecrets(text));
}

void OvLogWriter::write(const QString& recordTag, const QString& msg) {
  const QString line =
      redactSecrets(LogRecord(msg, recordTag, QDateTime::currentDateTime()).toString());
  qCDebug(lcLogWriter).noquote() << line;
  // The failure has been printed by append().
  static_cast<void>(append(line));
}

veyrun::Result<void, LogFileError> OvLogWriter::append(const QString& redactedText) {
  auto written = OvLogger::appendToLog(tag, (redactedText + lineEnd).toUtf8());
  if (!written) {
    // A folder that cannot be written fails every line; say so once.
    if (!failing.exchange(true)) {
      qCWarning(lcLogWriter).noquote()
          << "cannot write the log" << tag << "to" << written.error().detail;
    }
  } else {
    failing.store(false);
  }
  return written;
}

}  // namespace kavo

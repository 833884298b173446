/*
 * Sends log calls to spdlog as masked JSON lines. Init builds the sinks and swaps logger and mask
 * into LogRegistry together. For each record writeLog takes a copy of both, drops it if it is
 * below the level, masks and encodes message and data into the payload, and leaves level, time and
 * caller to JsonFormatter. Before Init, records go to standard output from info up, without a
 * mask.
 */
#include "tool/logger/Logger.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "tool/logger/JsonFormatter.h"
#include "tool/logger/RollingFileSink.h"
#include "tool/logger/Stacktrace.h"

namespace streamhop {
namespace {

// The frame of writeLog; the Log* constructors are inlined into their callers.
constexpr int loggerFrames = 1;

struct LogState {
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<const SecretMask> mask;
};

std::shared_ptr<spdlog::logger> makeLogger(std::vector<spdlog::sink_ptr> sinks, LogLevel level) {
  auto logger = std::make_shared<spdlog::logger>("streamhop", sinks.begin(), sinks.end());
  logger->set_formatter(std::make_unique<JsonFormatter>());
  logger->set_level(toSpdlog(level));
  logger->flush_on(spdlog::level::trace);  // a record is on disk before the next line runs
  return logger;
}

// The process-wide log: Init replaces it once at start; records read it under the lock.
class LogRegistry {
 public:
  static LogRegistry& get() {
    static LogRegistry registry;
    return registry;
  }
  // Returns a copy, so writing happens outside the lock, and a replaced logger lives until the
  // last record using it is done.
  LogState state() {
    std::lock_guard lock(mutex);
    return current;
  }
  void replace(LogState next) {
    std::lock_guard lock(mutex);
    current = std::move(next);
  }

 private:
  LogRegistry() {
    current.logger =
        makeLogger({std::make_shared<spdlog::sinks::stdout_sink_mt>()}, LogLevel::Info);
  }
  std::mutex mutex;
  LogState current;
};

// Walks arrays and objects down to their strings, keys included; numbers, booleans and null pass
// unchanged.
QJsonValue masked(const QJsonValue& value, const SecretMask* mask) {
  if (mask == nullptr) return value;
  if (value.isString()) return mask->apply(value.toString());
  if (value.isArray()) {
    QJsonArray array;
    for (const QJsonValue& item : value.toArray()) array.append(masked(item, mask));
    return array;
  }
  if (value.isObject()) {
    QJsonObject object;
    const QJsonObject source = value.toObject();
    for (auto it = source.begin(); it != source.end(); ++it) {
      object.insert(mask->apply(it.key()), masked(it.value(), mask));
    }
    return object;
  }
  return value;
}

// QJsonDocument holds an array or object at the top, so the text is wrapped and the brackets are
// cut off: hi gives ["hi"], 6 bytes, of which the middle 4 are the quoted string.
QByteArray jsonString(const QString& text) {
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

}  // namespace

void Init(const QString& folder, const QString& level, bool console,
          std::shared_ptr<const SecretMask> mask) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
  // cleanPath folds the double slash that a folder ending in one leaves: /x/ leads to /x/log/.
  const QString file = QDir::cleanPath(folder + QStringLiteral("/log/") + stamp + ".log");
  std::vector<spdlog::sink_ptr> sinks;
  if (console) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  sinks.push_back(std::make_shared<RollingFileSink>(QFile::encodeName(file).toStdString()));
  LogRegistry::get().replace({makeLogger(std::move(sinks), levelFromName(level)), std::move(mask)});
}

void FlushLog() {
  LogRegistry::get().state().logger->flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

// noinline keeps writeLog a frame of its own, which loggerFrames counts on.
[[gnu::noinline]] void writeLog(LogLevel level, const QString& msg, const QJsonArray& data,
                                const std::source_location& caller) {
  const LogState state = LogRegistry::get().state();
  const auto spdLevel = toSpdlog(level);
  if (!state.logger->should_log(spdLevel)) return;
  const SecretMask* mask = state.mask.get();

  // Masking comes before encoding, as escaping could change a secret so that it no longer matches.
  // Joining text keeps msg before data, where a QJsonObject would sort them the other way.
  QByteArray payload = "\"msg\":" + jsonString(mask ? mask->apply(msg) : msg) + ",\"data\":" +
                       QJsonDocument(masked(data, mask).toArray()).toJson(QJsonDocument::Compact);
  // Relies on LogLevel being declared in rising order.
  if (level >= LogLevel::Warn) {
    payload += ",\"stacktrace\":" + jsonString(captureStacktrace(loggerFrames));
  }
  // Passed as a string view, the payload is not read as a format string, so its braces stay as
  // they are.
  state.logger->log(spdlog::source_loc{caller.file_name(), static_cast<int>(caller.line()),
                                       caller.function_name()},
                    spdLevel, std::string_view(payload.constData(), payload.size()));
}

}  // namespace streamhop

#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>

#include "kavo/rtk/core/BaseRtkManager.h"
#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/connection/Connection.h"
#include "kavo/rtk/core/decoder/DecodeManager.h"
#include "kavo/rtk/core/status/ApnDatabase.h"

namespace kavo::test {

// A receiver link that records what is written, fails writes on cue and feeds chunks.
class FakeConnection final : public Connection {
 public:
  veyrun::Broadcast<QString>& data() override { return chunks; }
  veyrun::Broadcast<ConnectState>& connectState() override { return states; }
  bool isConnected() const override { return connected; }
  QCoro::Task<bool> connect() override {
    connected = true;
    co_return true;
  }
  void write(const QString& text, std::function<void()> onError) override {
    if (failWrites) {
      onError();
      return;
    }
    written.append(text);
  }
  QCoro::Task<> disconnect() override {
    connected = false;
    co_return;
  }
  void feed(const QString& chunk) { chunks.add(chunk); }

  QStringList written;
  bool failWrites = false;

 private:
  veyrun::Broadcast<QString> chunks;
  veyrun::Broadcast<ConnectState> states;
  bool connected = false;
};

// An APN database that knows one operator, ("222", "01"), or that cannot be read.
class FakeApnDatabase final : public ApnDatabase {
 public:
  explicit FakeApnDatabase(bool fails = false) : fails(fails) {}
  QCoro::Task<veyrun::Result<std::optional<QList<cosa::CosaItem>>, ApnDatabaseError>> getCosaList(
      QString mcc, QString mnc) override {
    if (fails) co_return veyrun::failure(ApnDatabaseError::unreadable, QStringLiteral("broken"));
    if (mcc == QLatin1String("222") && mnc == QLatin1String("01")) {
      co_return QList<cosa::CosaItem>{
          cosa::CosaItem{
              .apnList = {cosa::APNInfo{.accessPointName = QStringLiteral("web.omnitel.it")},
                          cosa::APNInfo{.accessPointName = QStringLiteral("mobile.vodafone.it")}}},
          cosa::CosaItem{
              .apnList = {cosa::APNInfo{.accessPointName = QStringLiteral("iot.vodafone.it")}}}};
    }
    co_return std::nullopt;
  }

 private:
  bool fails;
};

// The receiver API's part of the receive path, as the module routes it: acknowledgements by
// name, records to the command they answer.
class RoutingManager final : public BaseRtkManager {
 public:
  using BaseRtkManager::BaseRtkManager;
  QStringList dispatched;

 protected:
  void dispatch(const QString& piece) override {
    dispatched.append(piece);
    if (!piece.startsWith(QLatin1Char('$'))) return;
    const auto command = decodeToCommand(piece);
    if (!command) return;
    if (isAck(*command)) {
      notifyCallbackDone(command->name, command->body->first() == QStringLiteral("ACK"));
      return;
    }
    const InfoPtr record = DecodeManager::instance().tryDecode(*command);
    if (!record) return;
    if (const auto answered = Commands::answeredCommand(*record)) {
      notifyCallbackData(*answered, record);
    }
  }
};

// Collects the receiver console's lines (debug included) for the life of the capture.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    QLoggingCategory::setFilterRules(QStringLiteral("veyrun.kavo.rtk.debug=true"));
    active() = this;
    previous = qInstallMessageHandler(&ConsoleCapture::handle);
  }
  ~ConsoleCapture() {
    qInstallMessageHandler(previous);
    active() = nullptr;
    QLoggingCategory::setFilterRules(QStringLiteral("veyrun.kavo.rtk.debug=false"));
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  QStringList lines;

 private:
  static ConsoleCapture*& active() {
    static ConsoleCapture* current = nullptr;
    return current;
  }
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (active()) active()->lines.append(message);
  }
  QtMessageHandler previous = nullptr;
};

// The record as T, kept alive, when its runtime type is exactly T; else null.
template <class T>
std::shared_ptr<const T> recordAs(const InfoPtr& info) {
  if (!info || !exactly<T>(*info)) return nullptr;
  return std::static_pointer_cast<const T>(info);
}

// Runs the event loop until nothing queued is left (bounded).
inline void drainEvents() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

}  // namespace kavo::test

/*
 * Carries data both ways between the scanner and a local connection, on two threads. One takes
 * messages from the queue and writes them to the connection; the other reads the connection and
 * passes what it gets to the send function. Both share the connection, so when either meets an
 * error one thread reopens it while the other, if it needs it too, waits for the result.
 */
#include "app/module/relay/ProtocolStream.h"

#include "tool/logger/Logger.h"

namespace streamhop {

ProtocolStream::ProtocolStream(std::shared_ptr<Connection> ConnectionInstance,
                               SendFunction BackSendFun, StatusReporter messageSendFun,
                               QString DesIp, int DesPort, ByteQueue& fromScanner, Console& console,
                               std::chrono::milliseconds localRetry)
    : ConnectionInstance(std::move(ConnectionInstance)),
      BackSendFun(std::move(BackSendFun)),
      messageSendFun(std::move(messageSendFun)),
      DesIp(std::move(DesIp)),
      DesPort(DesPort),
      fromScanner(fromScanner),
      console(console),
      localRetry(localRetry) {}

// Both stops are requested before Shut, so a pump woken by it ends instead of reopening the
// connection. The threads are joined as their members are destroyed.
ProtocolStream::~ProtocolStream() {
  toLocal.request_stop();
  toScanner.request_stop();
  // Wakes the reader blocked on the socket and a rebuild waiting for a client.
  ConnectionInstance->Shut();
}

void ProtocolStream::Start() {
  toLocal = std::jthread([this](const std::stop_token& stop) { pumpToLocal(stop); });
  toScanner = std::jthread([this](const std::stop_token& stop) { pumpToScanner(stop); });
}

void ProtocolStream::pumpToLocal(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    const auto message = fromScanner.pop(stop);
    if (!message) return;
    if (auto written = ConnectionInstance->WriteTo(*message, DesIp, DesPort); !written) {
      LogError("write Protocol local server error", written.error());
      // The message that failed is not written again; the loop goes on with the next one.
      reConnectVideoInputInstance(stop);
    }
  }
}

void ProtocolStream::pumpToScanner(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    const auto read = ConnectionInstance->Read();
    if (!read) {
      LogError("协议流转发模块数据读取错误", read.error());
      reConnectVideoInputInstance(stop);
      continue;
    }
    // Nothing to read from (no client, or a replaced socket): never send empty messages.
    if (read->isEmpty()) {
      // Returns at once when no rebuild is running, so the sleep after it keeps this loop from
      // spinning.
      waitForRebuild();
      std::this_thread::sleep_for(sendPause);
      continue;
    }
    console.print({QStringLiteral(".")});
    // A failed send drops the message and leaves the local connection alone, since the fault lies
    // on the scanner's side.
    if (auto sent = BackSendFun(*read); !sent)
      console.print({QStringLiteral("协议流转发模块"), sent.error().message});
    std::this_thread::sleep_for(sendPause);
  }
}

// Needs no stop token: the rebuilding thread clears the flag and notifies even when a stop ends
// its loop.
void ProtocolStream::waitForRebuild() {
  std::unique_lock lock(guardMutex);
  rebuilt.wait(lock, [this] { return !isReconnectProtocol; });
}

void ProtocolStream::reConnectVideoInputInstance(const std::stop_token& stop) {
  {
    std::unique_lock lock(guardMutex);
    // The second thread to arrive only waits, so one fault seen by both pumps at once does not
    // open the connection twice.
    if (isReconnectProtocol) {
      rebuilt.wait(lock, stop, [this] { return !isReconnectProtocol; });
      return;
    }
    isReconnectProtocol = true;
  }
  while (!stop.stop_requested()) {
    const auto opened = ConnectionInstance->StartConnect();
    if (opened) break;
    LogError("reconnect Protocol local server error", opened.error());
    std::mutex pauseMutex;
    std::unique_lock pauseLock(pauseMutex);
    // Nothing notifies this condition variable and its test is always false, so the wait lasts
    // localRetry unless a stop cuts it short.
    std::condition_variable_any().wait_for(pauseLock, stop, localRetry, [] { return false; });
  }
  {
    std::lock_guard lock(guardMutex);
    isReconnectProtocol = false;
  }
  rebuilt.notify_all();
}

}  // namespace streamhop

#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include <QString>

#include "app/connection/Connection.h"
#include "app/global/ByteQueue.h"
#include "app/model/common/SendFunction.h"
#include "app/model/common/StatusReporter.h"
#include "tool/logger/Console.h"

namespace streamhop {

// The two pumps between the scanner's data channel and the local data side: scanner
// messages from the queue to the local side whole and in order, local reads back to the
// scanner one message each. Either pump may rebuild the local side; one rebuild runs at a
// time and the other pump waits for its end. The destructor shuts the local side, which
// wakes a pump reading or waiting for a TCP client, and joins both pumps.
class ProtocolStream {
 public:
  // Pause after each upstream send: bounds the rate to about 500 messages per second.
  static constexpr auto sendPause = std::chrono::milliseconds(2);

  ProtocolStream(std::shared_ptr<Connection> ConnectionInstance, SendFunction BackSendFun,
                 StatusReporter messageSendFun, QString DesIp, int DesPort, ByteQueue& fromScanner,
                 Console& console, std::chrono::milliseconds localRetry);
  ~ProtocolStream();
  ProtocolStream(const ProtocolStream&) = delete;
  ProtocolStream& operator=(const ProtocolStream&) = delete;

  // Starts both pumps on threads of their own and returns.
  void Start();

 private:
  void pumpToLocal(const std::stop_token& stop);
  void pumpToScanner(const std::stop_token& stop);
  // Rebuilds the data side until it opens; a second caller waits for the running rebuild.
  void reConnectVideoInputInstance(const std::stop_token& stop);
  void waitForRebuild();

  std::shared_ptr<Connection> ConnectionInstance;
  SendFunction BackSendFun;
  StatusReporter messageSendFun;
  const QString DesIp;
  const int DesPort;
  ByteQueue& fromScanner;
  Console& console;
  const std::chrono::milliseconds localRetry;

  std::mutex guardMutex;
  std::condition_variable_any rebuilt;
  bool isReconnectProtocol = false;

  std::jthread toLocal;
  std::jthread toScanner;
};

}  // namespace streamhop

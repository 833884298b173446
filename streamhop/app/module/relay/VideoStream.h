#pragma once

#include <memory>

#include <QString>

#include "app/connection/Connection.h"
#include "app/global/ByteQueue.h"
#include "tool/logger/Console.h"

namespace streamhop {

// Forwards video blocks from the queue to the local video side. Nothing feeds that
// queue, so in practice Run waits for ever and keeps the relay thread alive.
class VideoStream {
 public:
  VideoStream(std::shared_ptr<Connection> ConnectionInstance, QString DesIp, int DesPort,
              ByteQueue& blocks, Console& console);

  [[noreturn]] void Run();

 private:
  std::shared_ptr<Connection> ConnectionInstance;
  const QString DesIp;
  const int DesPort;
  ByteQueue& blocks;
  Console& console;
};

}  // namespace streamhop

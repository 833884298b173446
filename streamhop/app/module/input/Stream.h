#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include <QByteArray>
#include <QString>

#include "app/config/Config.h"
#include "app/global/GlobalContext.h"
#include "app/model/common/Result.h"
#include "app/model/common/StatusReporter.h"
#include "app/module/server/Client.h"
#include "app/module/server/DataChannel.h"
#include "app/module/server/Peer.h"
#include "tool/logger/Console.h"

namespace streamhop {

// The scanner stream: the current peer connection and its data channel "data", rebuilt by
// a reconnection of its own when the connection is lost. Data-channel messages go to the
// context's ProtocolStreamChan in arrival order. Thread-safe. The destructor closes the
// stream and waits for a running reconnection (at most one offer's time-out).
class Stream {
 public:
  Stream(GlobalContext& context, Console& console, std::unique_ptr<Client> client,
         StatusReporter SendMsgFun, Config cfg);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // One connection attempt; on failure that attempt's peer connection is closed.
  [[nodiscard]] Result<void> StartWebrtc();
  // One message on the current data channel.
  [[nodiscard]] Result<void> ChannelSend(const QByteArray& message);
  // Closes the current connection and its channel; no attempt or reconnection follows.
  void Close();
  [[nodiscard]] bool isClosed() const;
  // Waits up to pause, or less when the stream is closed meanwhile.
  void pauseUnlessClosed(std::chrono::milliseconds pause);

 private:
  struct Attempt {
    std::uint64_t id = 0;
    std::unique_ptr<Peer> peer;
    std::shared_ptr<DataChannel> channel;
    // Stops a message callback waiting on a full queue: closing the peer waits for the
    // webrtcbin thread that runs it.
    std::stop_source delivery;
  };

  void onPeerState(std::uint64_t attemptId, const QString& state);
  void attemptReconnect();
  // Takes the current attempt out (under the lock) for closing outside it: closing waits
  // for webrtcbin's threads, whose callbacks take the lock.
  [[nodiscard]] Attempt takeCurrent();
  [[nodiscard]] Attempt takeIfCurrent(std::uint64_t attemptId);
  static void closeAttempt(Attempt attempt);

  GlobalContext& context;
  Console& console;
  const std::unique_ptr<Client> client;
  const StatusReporter SendMsgFun;
  const Config cfg;

  mutable std::mutex mutex;  // the stream's lock: current attempt, phase, closed
  std::condition_variable closedChanged;
  Attempt current;
  std::uint64_t attemptsMade = 0;
  bool established = false;  // the current attempt has connected once
  bool closed = false;
  std::atomic<bool> connectStatus{false};
  std::atomic<bool> isStartingReConn{false};
  std::jthread reconnector;  // under mutex
};

}  // namespace streamhop

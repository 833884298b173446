#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <QFuture>
#include <QHttpServerResponse>

#include "app/global/GlobalContext.h"
#include "app/model/common/LocalRelay.h"
#include "app/model/common/ScannerLink.h"
#include "app/model/common/StatusReporter.h"

namespace streamhop {

// The "stream" routes of web mode: connect (held until the link is up) and close. One
// stream at a time: a close stops a pending connect, and a connect while reconnecting
// closes the old stream first. The local relay starts once, at the first link, on a thread
// of this controller, and its sends always go to the current stream.
class StreamController {
 public:
  StreamController(GlobalContext& context, std::shared_ptr<ScannerLink> link,
                   std::shared_ptr<LocalRelay> relay, StatusReporter reporter);
  // Shuts the link, waits for the connects still running and stops and joins the relay.
  ~StreamController();
  StreamController(const StreamController&) = delete;
  StreamController& operator=(const StreamController&) = delete;

  // The reply comes once the link is up, from a pool thread; refusals come at once, also
  // for relay settings that do not pass CheckRelay (the reply names the setting).
  [[nodiscard]] QFuture<QHttpServerResponse> Connect();
  [[nodiscard]] QHttpServerResponse CloseConnect();

 private:
  void startRelayOnce(SendFunction send);

  GlobalContext& context;
  const std::shared_ptr<ScannerLink> link;
  const std::shared_ptr<LocalRelay> relay;
  const StatusReporter reporter;
  std::atomic<bool> relayStarted{false};

  std::mutex connectsMutex;
  std::condition_variable connectsDone;
  int connectsRunning = 0;   // pool tasks of Connect, which use this controller
  std::jthread relayThread;  // set once, by a connect task
};

}  // namespace streamhop

/*
 * Makes one stream per Run and retries, first for its client and then for its first connection,
 * until that works or the Run is cancelled. CloseStream cancels the Run under way and leaves later
 * ones free to start; Shut is final. The mutex guards the run marks and the latest stream, and
 * streams are closed outside it. The send function looks up the latest stream at each call, so it
 * outlasts any single stream.
 */
#include "app/module/input/ScannerStreamLink.h"

#include "tool/logger/Logger.h"

namespace streamhop {

ScannerStreamLink::ScannerStreamLink(GlobalContext& context, Console& console,
                                     IdentitySource identity)
    : context(context), console(console), identity(std::move(identity)) {}

// True when the whole wait has passed, false when the Run is to stop. The condition is tested
// before sleeping, so a cancel that came just earlier is not missed.
bool ScannerStreamLink::pause(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex);
  return !cancelled.wait_for(lock, wait, [this] { return stopping(); });
}

SendFunction ScannerStreamLink::Run(const QString& deviceSn, const QString& secret,
                                    StatusReporter reporter, const Config& config) {
  std::shared_ptr<Stream> previous;
  {
    std::lock_guard lock(mutex);
    // Lifts an earlier cancel: after a CloseStream in run 1 closedRun is 1, and runs becoming 2
    // makes stopping() false again.
    ++runs;
    previous = std::exchange(latest, nullptr);
  }
  SendFunction send = [self = shared_from_this()](const QByteArray& message) -> Result<void> {
    const auto stream = self->latestStream();
    if (!stream) return failure(QStringLiteral("data channel not open"));
    return stream->ChannelSend(message);
  };
  // The previous stream's MQTT client goes first: two clients with one identifier would
  // push each other off the broker.
  if (previous) previous->Close();
  previous.reset();
  {
    std::lock_guard lock(mutex);
    if (shut) return send;
  }
  const auto retry = config.System.waits.linkRetry;
  std::unique_ptr<Client> client;
  for (;;) {
    auto made = Client::NewClient(identity(), deviceSn, secret, config, console);
    if (made) {
      client = std::move(*made);
      break;
    }
    tell(made.error().trouble);
    reporter(QStringLiteral("error"), 1, made.error().message);
    if (!pause(retry)) return send;
  }
  tell(LinkTrouble::none);
  auto stream = std::make_shared<Stream>(context, console, std::move(client), reporter, config);
  {
    std::lock_guard lock(mutex);
    // A CloseStream during the making of the client found no latest stream to close, so it is
    // caught here, under the lock that publishes the new one. From then on CloseStream reaches the
    // stream itself.
    if (stopping()) return send;
    latest = stream;
  }
  for (;;) {
    const auto started = stream->StartWebrtc();
    if (started) {
      tell(LinkTrouble::none);
      break;
    }
    if (stream->isClosed()) break;
    tell(LinkTrouble::scannerSilent);
    LogError("start webrtc error", started.error());
    reporter(QStringLiteral("error"), 1, started.error().message);
    if (!pause(retry)) break;
  }
  return send;
}

// Call it without the mutex held. told starts empty, so the first call prints whatever the trouble
// is; after that, five equal failures in a row print one line.
void ScannerStreamLink::tell(LinkTrouble trouble) {
  std::lock_guard lock(mutex);
  if (told == trouble) return;
  told = trouble;
  console.printUnmasked(troubleLine(trouble));
}

void ScannerStreamLink::CloseStream() {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard lock(mutex);
    closedRun = runs;
    stream = latest;
  }
  cancelled.notify_all();
  if (stream) stream->Close();
}

void ScannerStreamLink::Shut() {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard lock(mutex);
    shut = true;
    stream = std::exchange(latest, nullptr);
  }
  cancelled.notify_all();
  if (stream) stream->Close();
  // Ends the stream here (its MQTT client disconnects) unless a Run or a send holds it.
  stream.reset();
}

std::shared_ptr<Stream> ScannerStreamLink::latestStream() const {
  std::lock_guard lock(mutex);
  return latest;
}

}  // namespace streamhop

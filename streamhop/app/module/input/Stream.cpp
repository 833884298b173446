/*
 * Keeps one peer connection and its data channel going. StartWebrtc builds an attempt, makes it
 * the current one and sends the offer through the client. Later state changes arrive in
 * onPeerState, which on a loss starts a thread in attemptReconnect; that calls StartWebrtc until
 * it succeeds or the stream is closed. Attempts are numbered so that late callbacks of a replaced
 * one are ignored, and the mutex guards the current attempt and the phase flags.
 */
#include "app/module/input/Stream.h"

#include <thread>

#include "tool/logger/Logger.h"

namespace streamhop {
namespace {

const QString channelLabel = QStringLiteral("data");

}  // namespace

Stream::Stream(GlobalContext& context, Console& console, std::unique_ptr<Client> client,
               StatusReporter SendMsgFun, Config cfg)
    : context(context),
      console(console),
      client(std::move(client)),
      SendMsgFun(std::move(SendMsgFun)),
      cfg(std::move(cfg)) {}

// Close comes first so that the reconnection loop sees closed and ends. The thread is joined
// outside the lock because attemptReconnect takes it too. Only after the join is the attempt that
// Close left in current taken out and freed.
Stream::~Stream() {
  Close();
  std::jthread running;
  {
    std::lock_guard lock(mutex);
    running = std::move(reconnector);
  }
  if (running.joinable()) running.join();
  closeAttempt(takeCurrent());
}

Result<void> Stream::StartWebrtc() {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex);
    if (closed) return failure(QStringLiteral("stream closed"));
    // The first attempt gets 1, so no attempt shares the id 0 of an empty Attempt.
    id = ++attemptsMade;
  }
  PeerCallbacks callbacks;
  callbacks.onConnectionState = [this, id](const QString& state) { onPeerState(id, state); };
  callbacks.onVideoTrack = [this] { console.print({QStringLiteral("接收到视频轨道")}); };
  callbacks.onVideoPacket = [this](quint16 sequence) {
    console.print({QStringLiteral("接收到视频帧，序列号:"), QString::number(sequence)});
    return connectStatus.load();
  };
  auto peer = Peer::NewPeer(cfg.ICEServers, console, std::move(callbacks));
  if (!peer) return tl::unexpected(peer.error());

  DataChannel::Callbacks channelCallbacks;
  channelCallbacks.onOpen = [this] { console.print({QStringLiteral("data channel connected")}); };
  channelCallbacks.onClose = [this] {
    console.print({QStringLiteral("data channel disconnected")});
  };
  std::stop_source delivery;
  channelCallbacks.onMessage = [this, cancel = delivery.get_token()](QByteArray message) {
    // Dropped only when the attempt is closed while the app side does not read.
    (void)context.ProtocolStreamChan.push(std::move(message), cancel);
  };
  auto channel = (*peer)->CreateDataChannel(channelLabel, std::move(channelCallbacks));
  if (!channel) {
    // This attempt never became the current one, so neither Close nor the destructor would find
    // it; it is closed here.
    closeAttempt(Attempt{id, std::move(*peer), nullptr, delivery});
    return tl::unexpected(channel.error());
  }

  Peer* offering = peer->get();
  Attempt replaced;
  {
    std::lock_guard lock(mutex);
    if (closed) {
      replaced = Attempt{id, std::move(*peer), std::move(*channel), delivery};
    } else {
      replaced =
          std::exchange(current, Attempt{id, std::move(*peer), std::move(*channel), delivery});
      // While this is false onPeerState only prints, so a failing attempt is left to its caller's
      // retry loop and starts no reconnection beside it.
      established = false;
    }
  }
  // replaced holds this very attempt only if the stream was closed meanwhile. On a first attempt
  // it is the empty one, 0 against 1, and the offer goes ahead.
  const bool wasClosed = replaced.id == id;
  closeAttempt(std::move(replaced));
  if (wasClosed) return failure(QStringLiteral("stream closed"));

  // The current attempt is only replaced on this thread or closed by Close, which leaves
  // the peer alive until this stream ends, so offering stays valid here.
  if (auto offered = client->NewWebrtcOffer(QStringLiteral("data"), *offering); !offered) {
    closeAttempt(takeIfCurrent(id));
    return offered;
  }
  std::lock_guard lock(mutex);
  // The offer ran without the lock, so a Close may have come in between; connectStatus must not be
  // turned on again after it.
  if (closed || current.id != id) return failure(QStringLiteral("stream closed"));
  established = true;
  connectStatus = true;
  return {};
}

// Acts on the current attempt only. Once established, "connected" restores connectStatus,
// "disconnected" and "failed" lead to a reconnection, and other states are just printed.
void Stream::onPeerState(std::uint64_t attemptId, const QString& state) {
  std::unique_lock lock(mutex);
  if (closed || attemptId != current.id) return;
  if (!established) {
    console.print({QStringLiteral("Peer Connection State has changed:"), state});
    if (state == QLatin1String("connected"))
      console.print({QStringLiteral("peer connection connected")});
    return;
  }
  console.print({QStringLiteral("连接状态变更为: ") + state});
  if (state == QLatin1String("connected")) {
    connectStatus = true;
    return;
  }
  if (state != QLatin1String("disconnected") && state != QLatin1String("failed")) return;
  // The report goes out unlocked, so a slow reporter does not hold up sends or a close.
  lock.unlock();
  SendMsgFun(QStringLiteral("error"), 2, QStringLiteral("设备视频流断开"));
  connectStatus = false;
  context.ConnectStatus = LinkStatus::Reconnecting;
  // Tested and set in one step: flaps and repeated "failed" start one reconnection.
  if (isStartingReConn.exchange(true)) return;
  lock.lock();
  // Asked again, as a Close may have come while the lock was off. The destructor may then have
  // taken reconnector already, and a thread started now would not be joined by it.
  if (closed) {
    isStartingReConn = false;
    return;
  }
  // Not on this callback's thread: the reconnection closes the peer that runs it. The
  // previous reconnection has ended (it cleared the flag as its last step).
  reconnector = std::jthread([this] { attemptReconnect(); });
}

void Stream::attemptReconnect() {
  SendMsgFun(QStringLiteral("info"), 3, QStringLiteral("设备正在进行重连"));
  // Until StartWebrtc puts a new attempt in place, ChannelSend finds no channel and returns an
  // error.
  closeAttempt(takeCurrent());
  bool rebuilt = false;
  while (!isClosed()) {
    const auto started = StartWebrtc();
    if (started) {
      rebuilt = true;
      break;
    }
    if (isClosed()) break;
    SendMsgFun(QStringLiteral("error"), 4,
               QStringLiteral("设备重连失败 ：") + started.error().message);
    context.ConnectStatus = LinkStatus::Reconnecting;
    pauseUnlessClosed(cfg.System.waits.reconnect);
  }
  if (rebuilt && !isClosed()) {
    SendMsgFun(QStringLiteral("success"), 5, QStringLiteral("设备重连成功"));
    context.ConnectStatus = LinkStatus::Connected;
  }
  // Must stay last: once it is false a new loss may assign reconnector, which joins this thread
  // while holding the mutex.
  isStartingReConn = false;
}

Result<void> Stream::ChannelSend(const QByteArray& message) {
  std::shared_ptr<DataChannel> channel;
  {
    std::lock_guard lock(mutex);
    // The copied pointer keeps the channel alive through the send even if the attempt is replaced,
    // and the lock is not held while sending.
    channel = current.channel;
  }
  if (!channel) return failure(QStringLiteral("data channel not open"));
  return channel->Send(message);
}

// May be called again, as the destructor does after an earlier close; the attempt kept in current
// is then stopped once more and put back.
void Stream::Close() {
  Attempt last;
  {
    std::lock_guard lock(mutex);
    closed = true;
    connectStatus = false;
    last = std::exchange(current, Attempt{});
  }
  closedChanged.notify_all();
  last.delivery.request_stop();
  if (last.channel) last.channel->Close();
  // Stopped, but kept until the stream ends: an attempt in flight may still use the peer.
  if (last.peer) last.peer->Close();
  std::lock_guard lock(mutex);
  current = std::move(last);
}

bool Stream::isClosed() const {
  std::lock_guard lock(mutex);
  return closed;
}

void Stream::pauseUnlessClosed(std::chrono::milliseconds pause) {
  std::unique_lock lock(mutex);
  closedChanged.wait_for(lock, pause, [this] { return closed; });
}

Stream::Attempt Stream::takeCurrent() {
  std::lock_guard lock(mutex);
  connectStatus = false;
  return std::exchange(current, Attempt{});
}

// Gives an empty attempt when the stream is closed, since Close then deals with the peer and keeps
// it until the stream ends.
Stream::Attempt Stream::takeIfCurrent(std::uint64_t attemptId) {
  std::lock_guard lock(mutex);
  if (current.id != attemptId || closed) return {};
  return std::exchange(current, Attempt{});
}

void Stream::closeAttempt(Attempt attempt) {
  // Has to come before the peer is closed, or closing could wait for a callback stuck on a full
  // queue. An empty attempt passes through without effect.
  attempt.delivery.request_stop();
  if (attempt.channel) attempt.channel->Close();
  if (attempt.peer) attempt.peer->Close();
}

}  // namespace streamhop

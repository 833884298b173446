#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include "app/config/Config.h"
#include "app/model/common/Result.h"
#include "app/module/server/DataChannel.h"
#include "app/module/server/GstHandles.h"
#include "tool/logger/Console.h"

namespace streamhop {

// What a peer tells its owner; every callback runs on one of webrtcbin's threads and must
// not close this peer (that would wait for the thread it runs on).
struct PeerCallbacks {
  std::function<void(const QString& state)> onConnectionState;  // "connected", "failed", ...
  std::function<void()> onVideoTrack;
  // One RTP packet of a remote video track; false stops reading that track.
  std::function<bool(quint16 sequence)> onVideoPacket;
};

// One WebRTC peer connection (GStreamer webrtcbin in a pipeline of its own), offering side,
// with a video and an audio transceiver and one bundle. Candidates are gathered through the
// configured servers: webrtcbin takes a single STUN server, so the first entry's STUN serves
// and every entry's TURN is added.
class Peer {
 public:
  [[nodiscard]] static Result<std::unique_ptr<Peer>> NewPeer(const std::vector<ICEServer>& servers,
                                                             Console& console,
                                                             PeerCallbacks callbacks);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  [[nodiscard]] Result<std::shared_ptr<DataChannel>> CreateDataChannel(
      const QString& label, DataChannel::Callbacks callbacks);

  // Makes the offer, sets it as the local description and waits (up to gatherLimit) until
  // gathering is complete; returns {"type": "offer", "sdp": ...} as JSON text, with every
  // candidate in it.
  [[nodiscard]] Result<QString> NewOffer(std::chrono::milliseconds gatherLimit);
  // Applies {"type": "answer", "sdp": ...} as the remote description.
  [[nodiscard]] Result<void> ReceiveAnswerSDP(const QString& answerJson);
  // True once the connection state is "connected"; false at the limit or once closed.
  [[nodiscard]] bool WaitConnected(std::chrono::milliseconds limit);
  // Stops the pipeline: no callbacks after it returns. Never call it from a callback.
  void Close();

 private:
  Peer(Console& console, PeerCallbacks callbacks);
  [[nodiscard]] Result<void> build(const std::vector<ICEServer>& servers);

  static void onIceCandidate(GstElement*, guint, gchar* candidate, gpointer self);
  static void onGatheringState(GstElement*, GParamSpec*, gpointer self);
  static void onConnectionStateSignal(GstElement*, GParamSpec*, gpointer self);
  static void onIceConnectionState(GstElement*, GParamSpec*, gpointer self);
  static void onPadAdded(GstElement*, GstPad* pad, gpointer self);
  static void onDtlsState(GstWebRTCDTLSTransport* dtls, GParamSpec*, gpointer self);
  static GstPadProbeReturn onVideoBuffer(GstPad*, GstPadProbeInfo* info, gpointer self);

  Console& console;
  const PeerCallbacks callbacks;
  GstElement* pipeline = nullptr;
  GstElement* webrtc = nullptr;  // owned by pipeline
  std::unique_ptr<GstWebRTCDTLSTransport, GObjectUnref> dtlsTransport;
  std::atomic<bool> dtlsConnected{false};

  std::mutex stateMutex;
  std::condition_variable stateChanged;
  bool gatheringComplete = false;
  bool connected = false;
  bool closed = false;
  std::atomic<bool> closing{false};
};

}  // namespace streamhop

/*
 * Drives one webrtcbin element through the offering side of a WebRTC session and turns its signals
 * into callbacks and flags that can be waited for. A peer comes out of NewPeer with its pipeline
 * already started; the order is then data channels, offer, answer, wait for the connection,
 * because an offer describes only the channels that exist when it is made. The static handlers get
 * the Peer as user data and set their flags under stateMutex, and stateChanged wakes the blocking
 * calls. Closing wakes them too, then stops the pipeline.
 */
#include "app/module/server/Peer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gst/rtp/rtp.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/ice.h>
#include <gst/webrtc/icestream.h>
#include <gst/webrtc/webrtc.h>

#include "app/module/server/AnswerDescription.h"
#include "app/module/server/GstHandles.h"
#include "tool/logger/Logger.h"

namespace streamhop {
namespace {

// Caps of the two sending transceivers, in codecs the scanner's stack answers (VP8, Opus);
// webrtcbin makes no offer for a sending transceiver whose caps lack an ssrc.
constexpr const char* videoCaps =
    "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000,ssrc=(uint)1";
// Both tracks share one bundled transport, so the payload types (96 and 111) and the ssrcs (1 and
// 2) must differ for the receiver to tell their packets apart.
constexpr const char* audioCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,"
    "encoding-params=(string)2,ssrc=(uint)2";

template <class Enum>
QString enumNick(GType type, Enum value) {
  // The class reference keeps the enum's table loaded during the lookup, and the nick is copied
  // into the QString before it is released. A value without an entry comes back as its number, for
  // example "42".
  GEnumClass* klass = static_cast<GEnumClass*>(g_type_class_ref(type));
  const GEnumValue* entry = g_enum_get_value(klass, static_cast<gint>(value));
  QString nick = entry ? QString::fromUtf8(entry->value_nick) : QString::number(value);
  g_type_class_unref(klass);
  return nick;
}

// Credentials go into a URI, where a raw ':' or '@' would end the user name or password early:
// "a:b" becomes "a%3Ab".
QString percentEncoded(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Waits for a promise webrtcbin answers on its own thread; the reply's error, if any.
Result<const GstStructure*> awaitReply(GstPromise* promise, const char* what) {
  // The wait ends on a reply, an interruption or an expiry, and only the first carries a
  // structure. That structure belongs to the promise, so the caller must keep the promise alive
  // while it uses the result.
  if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
    return failure(QStringLiteral("%1: no reply").arg(QLatin1String(what)));
  // A null reply counts as success here. A caller that needs content must therefore check the
  // pointer as well as the Result, as NewOffer does.
  const GstStructure* reply = gst_promise_get_reply(promise);
  if (reply && gst_structure_has_field(reply, "error")) {
    GError* raw = nullptr;
    gst_structure_get(reply, "error", G_TYPE_ERROR, &raw, nullptr);
    const GErrorPtr error(raw);
    return failure(QStringLiteral("%1: %2").arg(
        QLatin1String(what), error ? QString::fromUtf8(error->message) : QStringLiteral("failed")));
  }
  return reply;
}

QJsonObject candidateJson(const GstWebRTCICECandidateStats& candidate) {
  QJsonObject entry{{QStringLiteral("port"), static_cast<int>(candidate.port)}};
  if (candidate.ipaddr)
    entry.insert(QStringLiteral("address"), QString::fromUtf8(candidate.ipaddr));
  if (candidate.type) entry.insert(QStringLiteral("type"), QString::fromUtf8(candidate.type));
  return entry;
}

struct CandidateStatsFree {
  void operator()(GstWebRTCICECandidateStats* stats) const {
    if (stats) gst_webrtc_ice_candidate_stats_free(stats);
  }
};
using CandidateStatsPtr = std::unique_ptr<GstWebRTCICECandidateStats, CandidateStatsFree>;

// The ICE stream of the one bundled transport: the SCTP transport's DTLS transport's.
std::unique_ptr<GstWebRTCICEStream, GObjectUnref> bundleStream(GstElement* webrtc) {
  GstWebRTCSCTPTransport* sctp = nullptr;
  // g_object_get hands out a new reference for an object property. Each step of the chain is put
  // into a holder at once, so the early returns release what was already fetched.
  g_object_get(webrtc, "sctp-transport", &sctp, nullptr);
  const std::unique_ptr<GstWebRTCSCTPTransport, GObjectUnref> sctpHeld(sctp);
  if (!sctp) return nullptr;
  GstWebRTCDTLSTransport* dtls = nullptr;
  g_object_get(sctp, "transport", &dtls, nullptr);
  const std::unique_ptr<GstWebRTCDTLSTransport, GObjectUnref> dtlsHeld(dtls);
  if (!dtls) return nullptr;
  GstWebRTCICETransport* ice = nullptr;
  g_object_get(dtls, "transport", &ice, nullptr);
  const std::unique_ptr<GstWebRTCICETransport, GObjectUnref> iceHeld(ice);
  // The property is looked up first because reading an unknown one only logs a warning and leaves
  // the pointer null, and an ICE transport class need not have "stream".
  if (!ice || !g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "stream")) return nullptr;
  GstWebRTCICEStream* stream = nullptr;
  g_object_get(ice, "stream", &stream, nullptr);
  return std::unique_ptr<GstWebRTCICEStream, GObjectUnref>(stream);
}

// The pair the ICE agent selected, asked of the agent itself: an entry of webrtcbin's
// statistics need not be the pair in use.
void logSelectedPair(GstElement* webrtc) {
  const auto stream = bundleStream(webrtc);
  GstWebRTCICE* ice = nullptr;
  g_object_get(webrtc, "ice-agent", &ice, nullptr);
  const std::unique_ptr<GstWebRTCICE, GObjectUnref> iceHeld(ice);
  GstWebRTCICECandidateStats* local = nullptr;
  GstWebRTCICECandidateStats* remote = nullptr;
  // The agent is asked only when both the stream and the agent were found. On success the two
  // statistics structures belong to this function and are freed by the holders below.
  if (!stream || !ice || !gst_webrtc_ice_get_selected_pair(ice, stream.get(), &local, &remote)) {
    LogWarn("no selected candidate pair");
    return;
  }
  const CandidateStatsPtr localHeld(local);
  const CandidateStatsPtr remoteHeld(remote);
  if (!local || !remote) return;
  LogInfo("Selected Candidate：", QJsonObject{{QStringLiteral("local"), candidateJson(*local)},
                                              {QStringLiteral("remote"), candidateJson(*remote)}});
}

}  // namespace

Peer::Peer(Console& console, PeerCallbacks callbacks)
    : console(console), callbacks(std::move(callbacks)) {}

Result<std::unique_ptr<Peer>> Peer::NewPeer(const std::vector<ICEServer>& servers, Console& console,
                                            PeerCallbacks callbacks) {
  // The private constructor rules out make_unique. Everything that can fail sits in build, so a
  // caller gets either a started peer or the error.
  std::unique_ptr<Peer> peer(new Peer(console, std::move(callbacks)));
  if (auto built = peer->build(servers); !built) return tl::unexpected(built.error());
  return peer;
}

Result<void> Peer::build(const std::vector<ICEServer>& servers) {
  pipeline = gst_pipeline_new(nullptr);
  webrtc = gst_element_factory_make("webrtcbin", nullptr);
  if (!pipeline || !webrtc) {
    if (webrtc) gst_object_unref(webrtc);
    return failure(QStringLiteral("webrtcbin is not available"));
  }
  // Adding the element sinks its floating reference, so from here the pipeline owns webrtc and the
  // member is a borrowed pointer, valid as long as the pipeline is.
  gst_bin_add(GST_BIN(pipeline), webrtc);
  // Under the default policy webrtcbin refuses a single-transport answer.
  g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
  if (!servers.empty()) {
    const QByteArray stun = (QStringLiteral("stun://") + servers.front().Url).toUtf8();
    g_object_set(webrtc, "stun-server", stun.constData(), nullptr);
  }
  for (const ICEServer& server : servers) {
    const QByteArray turn = (QStringLiteral("turn://") + percentEncoded(server.Username) + ':' +
                             percentEncoded(server.Password) + '@' + server.Url)
                                .toUtf8();
    gboolean added = FALSE;
    g_signal_emit_by_name(webrtc, "add-turn-server", turn.constData(), &added);
    // One refused server fails the whole build instead of being skipped.
    if (!added) return failure(QStringLiteral("invalid TURN server %1").arg(server.Url));
  }

  // The handlers are connected before the pipeline starts, so no early state change goes unheard.
  // They hold a plain pointer to this peer, which is why the destructor has to disconnect them.
  g_signal_connect(webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), this);
  g_signal_connect(webrtc, "notify::ice-gathering-state", G_CALLBACK(onGatheringState), this);
  g_signal_connect(webrtc, "notify::connection-state", G_CALLBACK(onConnectionStateSignal), this);
  g_signal_connect(webrtc, "notify::ice-connection-state", G_CALLBACK(onIceConnectionState), this);
  g_signal_connect(webrtc, "pad-added", G_CALLBACK(onPadAdded), this);

  for (const char* capsText : {videoCaps, audioCaps}) {
    GstCaps* caps = gst_caps_from_string(capsText);
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    // The order of the loop sets the order of the media sections, video before audio. The returned
    // reference is dropped below because webrtcbin keeps its own.
    g_signal_emit_by_name(webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV,
                          caps, &transceiver);
    gst_caps_unref(caps);
    if (!transceiver) return failure(QStringLiteral("cannot add a transceiver"));
    gst_object_unref(transceiver);
  }
  // libnice's keepalives need no reply by default, so a vanished far side would never
  // fail the connection; keepalives that are connectivity checks do.
  GstObject* ice = nullptr;
  g_object_get(webrtc, "ice-agent", &ice, nullptr);
  if (ice) {
    GObject* agent = nullptr;
    // An ICE implementation without an "agent" property simply goes without the keepalive setting;
    // the build continues.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
      g_object_get(ice, "agent", &agent, nullptr);
    if (agent) {
      g_object_set(agent, "keepalive-conncheck", TRUE, nullptr);
      g_object_unref(agent);
    }
    gst_object_unref(ice);
  }
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    return failure(QStringLiteral("cannot start the WebRTC pipeline"));
  return {};
}

Peer::~Peer() {
  Close();
  // The transport is held by its own reference and can outlive the pipeline, so its handler is
  // disconnected separately. Both disconnects come before the pipeline is released, so signals
  // raised during its teardown cannot reach a half-destroyed peer.
  if (dtlsTransport) g_signal_handlers_disconnect_by_data(dtlsTransport.get(), this);
  if (webrtc) g_signal_handlers_disconnect_by_data(webrtc, this);
  if (pipeline) gst_object_unref(pipeline);
}

void Peer::Close() {
  {
    // The flag is set and announced before the pipeline stops, so a thread blocked in NewOffer or
    // WaitConnected returns instead of sitting out its limit.
    std::lock_guard lock(stateMutex);
    closed = true;
  }
  stateChanged.notify_all();
  // The exchange lets only the first call stop the pipeline, so the destructor can follow an
  // explicit Close. It also precedes the state change, which keeps onDtlsState from reporting this
  // shutdown as a lost connection.
  if (closing.exchange(true) || !pipeline) return;
  gst_element_set_state(pipeline, GST_STATE_NULL);
}

Result<std::shared_ptr<DataChannel>> Peer::CreateDataChannel(const QString& label,
                                                             DataChannel::Callbacks callbacks) {
  GstWebRTCDataChannel* raw = nullptr;
  // The null options leave the channel at the defaults, ordered and reliable. The reference
  // returned in raw is given up below, so the DataChannel needs one of its own.
  g_signal_emit_by_name(webrtc, "create-data-channel", label.toUtf8().constData(), nullptr, &raw);
  if (!raw) return failure(QStringLiteral("cannot create the data channel %1").arg(label));
  auto channel = std::make_shared<DataChannel>(raw, std::move(callbacks));
  gst_object_unref(raw);
  return channel;
}

// Works in three stages: create the offer, set it as the local description, wait for the
// candidates. gatherLimit bounds only the last stage.
Result<QString> Peer::NewOffer(std::chrono::milliseconds gatherLimit) {
  GstWebRTCSessionDescription* offer = nullptr;
  {
    const GstPromisePtr promise(gst_promise_new());
    g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise.get());
    const auto reply = awaitReply(promise.get(), "create offer");
    if (!reply) return tl::unexpected(reply.error());
    // The structure hands out a copy of the offer, which therefore outlives the promise and has to
    // be freed here.
    if (!*reply ||
        !gst_structure_get(*reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr))
      return failure(QStringLiteral("create offer: no offer"));
  }
  {
    const GstPromisePtr promise(gst_promise_new());
    // Setting the local description is what starts gathering; without it the wait below would run
    // to its limit. The element copies the description, so ours can be freed before the reply
    // arrives.
    g_signal_emit_by_name(webrtc, "set-local-description", offer, promise.get());
    gst_webrtc_session_description_free(offer);
    if (const auto reply = awaitReply(promise.get(), "set local description"); !reply)
      return tl::unexpected(reply.error());
  }
  {
    std::unique_lock lock(stateMutex);
    // The predicate is checked before sleeping, so gathering that has already finished returns at
    // once. It also ends on closed, which is why that flag is tested separately afterwards.
    if (!stateChanged.wait_for(lock, gatherLimit, [this] { return gatheringComplete || closed; }))
      return failure(QStringLiteral("ice gathering did not complete"));
    if (closed) return failure(QStringLiteral("peer connection closed"));
  }
  GstWebRTCSessionDescription* local = nullptr;
  // The description is read back instead of reusing the offer, because only this one contains the
  // candidates gathered since.
  g_object_get(webrtc, "local-description", &local, nullptr);
  if (!local) return failure(QStringLiteral("no local description"));
  const GCharPtr sdp(gst_sdp_message_as_text(local->sdp));
  gst_webrtc_session_description_free(local);
  const QJsonObject description{{QStringLiteral("type"), QStringLiteral("offer")},
                                {QStringLiteral("sdp"), QString::fromUtf8(sdp.get())}};
  return QString::fromUtf8(QJsonDocument(description).toJson(QJsonDocument::Compact));
}

Result<void> Peer::ReceiveAnswerSDP(const QString& answerJson) {
  // An answer that does not parse returns here, before webrtcbin is touched.
  auto message = parseAnswerDescription(answerJson);
  if (!message) return tl::unexpected(message.error());
  // The description takes the message over.
  GstWebRTCSessionDescription* answer =
      gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message->release());
  const GstPromisePtr promise(gst_promise_new());
  g_signal_emit_by_name(webrtc, "set-remote-description", answer, promise.get());
  gst_webrtc_session_description_free(answer);
  if (const auto reply = awaitReply(promise.get(), "set remote description"); !reply)
    return tl::unexpected(reply.error());
  // The transports exist once the answer has been applied; with max-bundle there is one.
  GstWebRTCSCTPTransport* sctp = nullptr;
  g_object_get(webrtc, "sctp-transport", &sctp, nullptr);
  GstWebRTCDTLSTransport* dtls = nullptr;
  // A session without a data channel has no SCTP transport; the DTLS state is then not watched and
  // the call still succeeds.
  if (sctp) {
    g_object_get(sctp, "transport", &dtls, nullptr);
    gst_object_unref(sctp);
  }
  if (dtls) {
    g_signal_connect(dtls, "notify::state", G_CALLBACK(onDtlsState), this);
    std::lock_guard lock(stateMutex);
    // The reference from g_object_get moves into the member, so it is not released here as the
    // SCTP one is.
    dtlsTransport.reset(dtls);
  }
  return {};
}

void Peer::onDtlsState(GstWebRTCDTLSTransport* dtls, GParamSpec*, gpointer self) {
  GstWebRTCDTLSTransportState state{};
  g_object_get(dtls, "state", &state, nullptr);
  auto* peer = static_cast<Peer*>(self);
  if (state == GST_WEBRTC_DTLS_TRANSPORT_STATE_CONNECTED) {
    // Remembered so that only the loss of an established connection is reported; a failure before
    // this point goes unreported here.
    peer->dtlsConnected = true;
    return;
  }
  // webrtcbin stays "connected" when the far side closes (close_notify) or its DTLS
  // fails; that loss is reported as the peer connection's "disconnected" or "failed".
  const bool lost = state == GST_WEBRTC_DTLS_TRANSPORT_STATE_CLOSED ||
                    state == GST_WEBRTC_DTLS_TRANSPORT_STATE_FAILED;
  // The exchange clears the flag, so one connection yields at most one report: "closed" followed
  // by "failed" gives only "disconnected".
  if (!lost || !peer->dtlsConnected.exchange(false) || peer->closing.load()) return;
  if (peer->callbacks.onConnectionState)
    peer->callbacks.onConnectionState(state == GST_WEBRTC_DTLS_TRANSPORT_STATE_CLOSED
                                          ? QStringLiteral("disconnected")
                                          : QStringLiteral("failed"));
}

bool Peer::WaitConnected(std::chrono::milliseconds limit) {
  std::unique_lock lock(stateMutex);
  stateChanged.wait_for(lock, limit, [this] { return connected || closed; });
  // The flags are read after the wait whatever ended it, and closed outweighs connected. The
  // result holds for this moment only, since a later state change can clear connected.
  return connected && !closed;
}

void Peer::onIceCandidate(GstElement*, guint, gchar* candidate, gpointer self) {
  // "candidate:<foundation> <component> <transport> <priority> <address> <port> typ ..."
  const QStringList fields = QString::fromUtf8(candidate).split(' ', Qt::SkipEmptyParts);
  // Fields 4 and 5 are read below, so a shorter line is dropped. "candidate:1 1 UDP 100 host 5000
  // typ host" prints "host" and "5000".
  if (fields.size() < 6) return;
  static_cast<Peer*>(self)->console.print({QStringLiteral("candidate"), fields[4], fields[5]});
}

void Peer::onGatheringState(GstElement* webrtc, GParamSpec*, gpointer self) {
  GstWebRTCICEGatheringState state{};
  g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
  if (state != GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) return;
  auto* peer = static_cast<Peer*>(self);
  {
    // Setting the flag under the lock keeps a waiter from missing it between testing its predicate
    // and going to sleep.
    std::lock_guard lock(peer->stateMutex);
    peer->gatheringComplete = true;
  }
  peer->stateChanged.notify_all();
}

void Peer::onConnectionStateSignal(GstElement* webrtc, GParamSpec*, gpointer self) {
  GstWebRTCPeerConnectionState state{};
  g_object_get(webrtc, "connection-state", &state, nullptr);
  auto* peer = static_cast<Peer*>(self);
  // The owner hears of the change before a waiter wakes, so it still counts as waiting.
  if (peer->callbacks.onConnectionState)
    peer->callbacks.onConnectionState(enumNick(GST_TYPE_WEBRTC_PEER_CONNECTION_STATE, state));
  {
    std::lock_guard lock(peer->stateMutex);
    // Every notification overwrites the flag, so a later "disconnected" or "failed" takes it back
    // to false.
    peer->connected = state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED;
  }
  peer->stateChanged.notify_all();
}

void Peer::onIceConnectionState(GstElement* webrtc, GParamSpec*, gpointer self) {
  GstWebRTCICEConnectionState state{};
  g_object_get(webrtc, "ice-connection-state", &state, nullptr);
  const QString name = enumNick(GST_TYPE_WEBRTC_ICE_CONNECTION_STATE, state);
  static_cast<Peer*>(self)->console.print(
      {QStringLiteral("ICE Connection State has changed:"), name});
  LogInfo("ICE Connection State has changed:", name);
  // The pair is logged only on entering "connected"; a later move to "completed" does not log it
  // again.
  if (state == GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED) logSelectedPair(webrtc);
}

void Peer::onPadAdded(GstElement*, GstPad* pad, gpointer self) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  auto* peer = static_cast<Peer*>(self);
  GstCaps* caps = gst_pad_get_current_caps(pad);
  // A pad that has not negotiated yet has no current caps, so the caps it could produce are asked
  // for instead. Either call returns a reference that is released below.
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const GstStructure* structure =
      caps && !gst_caps_is_empty(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
  const gchar* media = structure ? gst_structure_get_string(structure, "media") : nullptr;
  // The media text lives inside the caps, so it is compared before they are released.
  const bool isVideo = media && g_str_equal(media, "video");
  if (caps) gst_caps_unref(caps);
  // Every remote track ends in a sink; only video is read (and then dropped).
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  // Without sync the sink drops data on arrival instead of waiting for the clock, and without
  // async its late arrival does not make the running pipeline wait for a first buffer.
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
  gst_bin_add(GST_BIN(peer->pipeline), sink);
  // An element added to a running pipeline stays in its initial state until it is synced, and
  // would refuse data.
  gst_element_sync_state_with_parent(sink);
  GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
  gst_pad_link(pad, sinkPad);
  gst_object_unref(sinkPad);
  if (!isVideo) return;
  // The owner hears of the track before the probe is installed, so onVideoTrack comes before that
  // track's first packet.
  if (peer->callbacks.onVideoTrack) peer->callbacks.onVideoTrack();
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onVideoBuffer, peer, nullptr);
}

GstPadProbeReturn Peer::onVideoBuffer(GstPad*, GstPadProbeInfo* info, gpointer self) {
  auto* peer = static_cast<Peer*>(self);
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  // A buffer that cannot be read as RTP passes on to the sink uncounted, and the probe stays.
  if (!buffer || !gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) return GST_PAD_PROBE_OK;
  // The number has 16 bits and wraps, so 65535 is followed by 0; a callback comparing packets has
  // to allow for that.
  const quint16 sequence = gst_rtp_buffer_get_seq(&rtp);
  gst_rtp_buffer_unmap(&rtp);
  const bool more = !peer->callbacks.onVideoPacket || peer->callbacks.onVideoPacket(sequence);
  // Removing the probe ends only the reading; the track's packets still flow to the sink. With no
  // callback set the probe stays in place.
  return more ? GST_PAD_PROBE_OK : GST_PAD_PROBE_REMOVE;
}

}  // namespace streamhop

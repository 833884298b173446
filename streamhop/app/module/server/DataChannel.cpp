/*
 * Wraps a webrtcbin data channel so that its GLib signals arrive as C++ callbacks and messages
 * leave as byte arrays. The static handlers get the object back from the signal's user data, which
 * is registered as this, so the object must stay at one address. Text and binary signals both end
 * in onMessage, and a callback left empty is skipped.
 */
#include "app/module/server/DataChannel.h"

#include <cstring>

#include "app/module/server/GstHandles.h"

namespace streamhop {

DataChannel::DataChannel(GstWebRTCDataChannel* channel, Callbacks callbacks)
    : channel(GST_WEBRTC_DATA_CHANNEL(gst_object_ref(channel))), callbacks(std::move(callbacks)) {
  g_signal_connect(channel, "on-open", G_CALLBACK(onOpenSignal), this);
  g_signal_connect(channel, "on-close", G_CALLBACK(onCloseSignal), this);
  g_signal_connect(channel, "on-message-data", G_CALLBACK(onDataSignal), this);
  g_signal_connect(channel, "on-message-string", G_CALLBACK(onStringSignal), this);
}

DataChannel::~DataChannel() {
  // Others may still hold the channel after our reference is gone, so the handlers go first; a
  // later signal would otherwise reach a destroyed object.
  g_signal_handlers_disconnect_by_data(channel, this);
  gst_object_unref(channel);
}

Result<void> DataChannel::Send(const QByteArray& message) {
  // g_bytes_new copies the message, so nothing sent depends on the caller's buffer.
  GBytes* bytes = g_bytes_new(message.constData(), static_cast<gsize>(message.size()));
  GError* raw = nullptr;
  const gboolean sent = gst_webrtc_data_channel_send_data_full(channel, bytes, &raw);
  g_bytes_unref(bytes);
  const GErrorPtr error(raw);
  if (!sent)
    return failure(error ? QString::fromUtf8(error->message)
                         : QStringLiteral("data channel send failed"));
  return {};
}

void DataChannel::Close() {
  gst_webrtc_data_channel_close(channel);
}

void DataChannel::onOpenSignal(GstWebRTCDataChannel*, gpointer self) {
  if (auto& open = static_cast<DataChannel*>(self)->callbacks.onOpen) open();
}

void DataChannel::onCloseSignal(GstWebRTCDataChannel*, gpointer self) {
  if (auto& close = static_cast<DataChannel*>(self)->callbacks.onClose) close();
}

void DataChannel::onDataSignal(GstWebRTCDataChannel*, GBytes* data, gpointer self) {
  auto& message = static_cast<DataChannel*>(self)->callbacks.onMessage;
  if (!message) return;
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(data ? g_bytes_get_data(data, &size) : nullptr);
  // Null data or an empty buffer leaves size at 0 and is passed on as an empty message.
  message(QByteArray(bytes, static_cast<qsizetype>(size)));
}

void DataChannel::onStringSignal(GstWebRTCDataChannel*, gchar* text, gpointer self) {
  auto& message = static_cast<DataChannel*>(self)->callbacks.onMessage;
  if (message)
    message(QByteArray(text ? text : "", text ? static_cast<qsizetype>(std::strlen(text)) : 0));
}

}  // namespace streamhop

#pragma once

#include <functional>
#include <mutex>

#include <QByteArray>

#include <gst/webrtc/webrtc.h>

#include "app/model/common/Result.h"

namespace streamhop {

// One webrtcbin data channel. Its callbacks run on webrtcbin's threads; the message
// callback may block (the queue toward the app waits while full).
class DataChannel {
 public:
  struct Callbacks {
    std::function<void()> onOpen;
    std::function<void()> onClose;
    std::function<void(QByteArray message)> onMessage;  // text and binary alike
  };

  // Takes a reference of channel.
  DataChannel(GstWebRTCDataChannel* channel, Callbacks callbacks);
  ~DataChannel();
  DataChannel(const DataChannel&) = delete;
  DataChannel& operator=(const DataChannel&) = delete;

  // One binary message; the channel's error when it is not open or the send fails.
  [[nodiscard]] Result<void> Send(const QByteArray& message);
  void Close();

 private:
  static void onOpenSignal(GstWebRTCDataChannel*, gpointer self);
  static void onCloseSignal(GstWebRTCDataChannel*, gpointer self);
  static void onDataSignal(GstWebRTCDataChannel*, GBytes* data, gpointer self);
  static void onStringSignal(GstWebRTCDataChannel*, gchar* text, gpointer self);

  GstWebRTCDataChannel* channel;
  const Callbacks callbacks;
};

}  // namespace streamhop

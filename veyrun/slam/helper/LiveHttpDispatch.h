#pragma once

#include <optional>

#include <QByteArray>

#include "slam/helper/LiveDataSink.h"
#include "slam/helper/LiveHttpAnswer.h"
#include "slam/helper/LiveHttpRequest.h"
#include "slam/service/LiveHttpPorts.h"

namespace veyrun {

// Answers the requests of the live-data servers by the port of the server
// that received them, passing only well-formed data on to the sink. UI thread.
class LiveHttpDispatch {
 public:
  explicit LiveHttpDispatch(LiveDataSink& sink, LiveHttpPorts ports = {});

  [[nodiscard]] LiveHttpAnswer answer(const LiveHttpRequest& request);

 private:
  LiveHttpAnswer pointCloud(const LiveHttpRequest& request);
  LiveHttpAnswer pose(const LiveHttpRequest& request);
  LiveHttpAnswer callback(const LiveHttpRequest& request);
  // The payload of a base64 body; none when the body does not decode.
  [[nodiscard]] static std::optional<QByteArray> decodeBody(const QByteArray& body);

  LiveDataSink& sink;
  LiveHttpPorts ports;
};

}  // namespace veyrun

#pragma once

#include <memory>

#include <QString>

#include <gst/sdp/sdp.h>

#include "app/model/common/Result.h"

namespace streamhop {

struct SdpMessageFree {
  void operator()(GstSDPMessage* message) const {
    if (message) gst_sdp_message_free(message);
  }
};
using SdpMessagePtr = std::unique_ptr<GstSDPMessage, SdpMessageFree>;

// The scanner's answer, {"type": "answer", "sdp": text}, as an SDP message with at least one
// media section. Text that is not such an object, or SDP that does not parse, is an error.
[[nodiscard]] Result<SdpMessagePtr> parseAnswerDescription(const QString& answerJson);

}  // namespace streamhop

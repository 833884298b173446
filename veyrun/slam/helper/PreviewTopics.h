#pragma once

#include <optional>

#include <QString>

#include "slam/src/protocol/SlamDataType.h"
#include "utils/Result.h"

namespace veyrun {

enum class PreviewTopicError {
  badSerial,  // the serial number holds "/", "+", "#" or NUL, or is empty
  badModel,   // the same for the model name
};

// The three preview topics of one scanner: "/slam/<model>/<sn>/stream/...".
struct PreviewTopics {
  QString compose;
  QString pointCloud;
  QString pose;

  // Refuses parts that would change the topic's levels or act as wildcards; the error's
  // detail names the field.
  [[nodiscard]] static Result<PreviewTopics, PreviewTopicError> of(const QString& modelName,
                                                                   const QString& sn);

  // The payload type a topic carries; none for any other topic.
  [[nodiscard]] std::optional<SlamDataType> typeOf(const QString& topic) const;
  // The topic of a payload type; none for compressed clouds and JSON, which are never sent.
  [[nodiscard]] std::optional<QString> topicFor(SlamDataType type) const;

  bool operator==(const PreviewTopics&) const = default;
};

}  // namespace veyrun

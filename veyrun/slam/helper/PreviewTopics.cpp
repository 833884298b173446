/*
 * Builds a scanner's three MQTT preview topics from its model name and serial number, and maps
 * between these topics and payload types. of() checks both parts before it joins them, so each
 * fills exactly one topic level. typeOf() and topicFor() mirror each other and must change
 * together.
 */
#include "slam/helper/PreviewTopics.h"

namespace veyrun {
namespace {

// A level separator or wildcard would let the part reach other scanners' topics; NUL ends
// the topic in the MQTT library's C strings.
bool isTopicPart(const QString& part) {
  return !part.isEmpty() && !part.contains(u'/') && !part.contains(u'+') && !part.contains(u'#') &&
         !part.contains(QChar(u'\0'));
}

}  // namespace

Result<PreviewTopics, PreviewTopicError> PreviewTopics::of(const QString& modelName,
                                                           const QString& sn) {
  // The serial number is checked first, so when both parts are unfit the caller gets badSerial.
  if (!isTopicPart(sn)) {
    return failure(PreviewTopicError::badSerial,
                   QStringLiteral("serial number is empty or holds \"/\", \"+\", \"#\" or NUL"));
  }
  if (!isTopicPart(modelName)) {
    return failure(PreviewTopicError::badModel,
                   QStringLiteral("model name is empty or holds \"/\", \"+\", \"#\" or NUL"));
  }
  // Both places are filled in one arg() call, so a "%2" inside a model name is not replaced in
  // turn. Model "m" and serial "A1" give "/slam/m/A1/stream/pose".
  const QString base = QStringLiteral("/slam/%1/%2/stream/").arg(modelName, sn);
  return PreviewTopics{.compose = base + QStringLiteral("compose"),
                       .pointCloud = base + QStringLiteral("point_cloud"),
                       .pose = base + QStringLiteral("pose")};
}

std::optional<SlamDataType> PreviewTopics::typeOf(const QString& topic) const {
  if (topic == pointCloud) return SlamDataType::pointCloud;
  if (topic == pose) return SlamDataType::pose;
  if (topic == compose) return SlamDataType::frameData;
  return std::nullopt;
}

std::optional<QString> PreviewTopics::topicFor(SlamDataType type) const {
  switch (type) {
    case SlamDataType::pointCloud:
      return pointCloud;
    case SlamDataType::pose:
      return pose;
    case SlamDataType::frameData:
      return compose;
    case SlamDataType::pointCloudCompressed:
    case SlamDataType::json:
      break;
  }
  return std::nullopt;
}

}  // namespace veyrun

/*
 * Decodes one binary frame into a typed payload and renders payloads and types as text. Decoding
 * checks the header's size, then the announced length, then the type code, and the first failure
 * is returned. The first four bytes and the trailer's contents are not examined.
 */
#include "slam/src/protocol/SlamAlgData.h"

#include <QStringDecoder>
#include <QtEndian>

namespace veyrun {

std::optional<SlamDataType> slamDataTypeFromCode(std::uint32_t code) {
  // Relies on json having the highest code and on no gaps below it.
  if (code > static_cast<std::uint32_t>(SlamDataType::json)) return std::nullopt;
  return static_cast<SlamDataType>(code);
}

QString toString(SlamDataType type) {
  switch (type) {
    case SlamDataType::pointCloud:
      return QStringLiteral("SlamDataType.pointCloud");
    case SlamDataType::pointCloudCompressed:
      return QStringLiteral("SlamDataType.pointCloudCompressed");
    case SlamDataType::pose:
      return QStringLiteral("SlamDataType.pose");
    case SlamDataType::frameData:
      return QStringLiteral("SlamDataType.frameData");
    case SlamDataType::json:
      return QStringLiteral("SlamDataType.json");
  }
  return {};
}

Result<SlamAlgData, SlamAlgDataError> SlamAlgData::decode(QByteArrayView frame) {
  if (frame.size() < SlamAlgData::headerBytes) {
    return failure(SlamAlgDataError::tooShort, QStringLiteral("SlamAlgData decode error"));
  }
  const auto code = qFromBigEndian<quint32>(frame.data() + 4);
  // 64-bit so that a length near 4 GiB cannot wrap the bound.
  const auto length = static_cast<qint64>(qFromBigEndian<quint32>(frame.data() + 8));
  // Bytes beyond the announced frame are tolerated; only a frame too short for its length fails.
  if (SlamAlgData::headerBytes + length + SlamAlgData::trailerBytes > frame.size()) {
    return failure(SlamAlgDataError::outOfRange,
                   QStringLiteral("RangeError: frame of %1 bytes holds no payload of %2 bytes")
                       .arg(frame.size())
                       .arg(length));
  }
  const std::optional<SlamDataType> type = slamDataTypeFromCode(code);
  if (!type) {
    return failure(SlamAlgDataError::outOfRange,
                   QStringLiteral("RangeError: invalid type code %1").arg(code));
  }
  // The payload is a deep copy, so it may outlive the buffer behind the view.
  return SlamAlgData{*type, frame.sliced(SlamAlgData::headerBytes, length).toByteArray()};
}

std::optional<QString> SlamAlgData::jsonText() const {
  if (type != SlamDataType::json) return std::nullopt;
  // Stateless makes a character cut off at the end an error; otherwise the decoder would hold its
  // bytes for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The conversion runs on assignment to a QString, so hasError means something only after this
  // line.
  QString text = utf8.decode(data);
  if (utf8.hasError()) return std::nullopt;
  return text;
}

QString SlamAlgData::toString() const {
  return QStringLiteral("SlamAlgData{type: %1, data size: %2}")
      .arg(veyrun::toString(type))
      .arg(data.size());
}

}  // namespace veyrun

#pragma once

#include <QByteArrayView>

#include "slam/src/protocol/SlamDataType.h"

namespace veyrun {

// Whether `payload` has the layout the viewer decodes for its kind: a raw cloud is a 16-byte
// header and whole 12-byte points, poses are whole 40-byte records, a composed frame is its
// 70-byte header and exactly the cloud bytes it announces. At least one point or record.
// Compressed clouds need their header and some Draco bytes; any text passes as JSON.
[[nodiscard]] bool hasPayloadShape(SlamDataType type, QByteArrayView payload);

}  // namespace veyrun

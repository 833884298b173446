#pragma once

#include <QJsonObject>
#include <QString>

#include "kavo/rtk/core/model/BaseInfo.h"

namespace kavo {

// The ten header fields of a board log ("#..."), kept as text.
struct MessageHeader {
  QString name;
  QString port;
  QString sequence;
  QString idleTime;
  QString timeStatus;
  QString week;
  QString seconds;
  QString receiverStatus;
  QString reserved;
  QString leapSecondForGps;

  [[nodiscard]] QJsonObject toJson() const;
  bool operator==(const MessageHeader&) const = default;
};

// A decoded board log: its header and the body's record, none when no decoder knows it.
struct Message {
  MessageHeader header;
  InfoPtr info;

  // {"header": {...}}; the body record is not written.
  [[nodiscard]] QJsonObject toJson() const;
};

}  // namespace kavo

/*
 * Writes a board log's header as JSON, nested under "header" for the whole message.
 */
#include "kavo/rtk/core/model/Message.h"

namespace kavo {

QJsonObject MessageHeader::toJson() const {
  // Every value stays a JSON string, numeric ones such as week included. QJsonObject keeps its
  // keys sorted, so the order of this list does not show in the output.
  return QJsonObject{{QStringLiteral("name"), name},
                     {QStringLiteral("port"), port},
                     {QStringLiteral("sequence"), sequence},
                     {QStringLiteral("idleTime"), idleTime},
                     {QStringLiteral("timeStatus"), timeStatus},
                     {QStringLiteral("week"), week},
                     {QStringLiteral("seconds"), seconds},
                     {QStringLiteral("receiverStatus"), receiverStatus},
                     {QStringLiteral("reserved"), reserved},
                     {QStringLiteral("leapSecondForGps"), leapSecondForGps}};
}

QJsonObject Message::toJson() const {
  return QJsonObject{{QStringLiteral("header"), header.toJson()}};
}

}  // namespace kavo

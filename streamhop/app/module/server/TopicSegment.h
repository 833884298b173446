#pragma once

#include <QString>

namespace streamhop {

// True when text can stand as one level of an MQTT topic: no "/", "+", "#" or NUL,
// which would change what is subscribed and published.
[[nodiscard]] bool isTopicSegment(const QString& text);

}  // namespace streamhop

#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "slam/src/rtk/Gnss.h"

namespace veyrun {

// The relayed receiver state of one RTK-capable scanner: decodes the text the scanner relays,
// keeps the latest fix and passes the raw text on. UI thread only.
class RtkModule : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<QDateTime()>;

  explicit RtkModule(Clock clock, QObject* parent = nullptr);

  [[nodiscard]] const Gnss& gnss() const { return fix; }
  // The last decoded GGA sentence, or the last socket opening for this scanner.
  [[nodiscard]] const std::optional<QDateTime>& lastTime() const { return lastSeen; }
  void setLastTime(const QDateTime& time) { lastSeen = time; }

  // Decodes the text line by line, then publishes it whole on `data`.
  void addRtkData(const QString& text);
  // Forgets the fix; `lastTime` stays.
  void clear();

 signals:
  void gnssChanged();
  // Each relayed cut, once, after it was decoded.
  void data(const QString& text);

 private:
  void decodeLine(const QString& line);

  Clock clock;
  Gnss fix;
  std::optional<QDateTime> lastSeen;
};

}  // namespace veyrun

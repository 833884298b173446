#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QTimer>

namespace kavo {

// Counts tiles that failed for want of a connection and asks for the tile-service warning
// after more than five of them, at most once in five seconds. The timer is its own, so it
// ends with the page that owns the watch.
class TileErrorWatch : public QObject {
  Q_OBJECT
 public:
  static constexpr int threshold = 5;
  static constexpr int quietMs = 5000;

  explicit TileErrorWatch(QObject* parent = nullptr);

  // A refused connection, an unknown host, a time-out or a closed connection; not an HTTP
  // status such as 404.
  [[nodiscard]] static bool isSocketFailure(QNetworkReply::NetworkError error);
  // One failed tile.
  void onTileError(QNetworkReply::NetworkError error);

  [[nodiscard]] int errorCount() const { return count; }
  [[nodiscard]] bool warningShown() const { return shown; }

 signals:
  void warn();

 private:
  QTimer quiet;
  int count = 0;
  bool shown = false;
};

}  // namespace kavo

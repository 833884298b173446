#include "kavo/ui/coord/maps/TileErrorWatch.h"

#include <QLoggingCategory>

namespace kavo {

namespace {
Q_LOGGING_CATEGORY(tileLog, "kavo.coord.tiles")
}

TileErrorWatch::TileErrorWatch(QObject* parent) : QObject(parent) {
  quiet.setSingleShot(true);
  quiet.setInterval(quietMs);
  connect(&quiet, &QTimer::timeout, this, [this] { shown = false; });
}

bool TileErrorWatch::isSocketFailure(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::RemoteHostClosedError:
      return true;
    default:
      return false;
  }
}

void TileErrorWatch::onTileError(QNetworkReply::NetworkError error) {
  if (isSocketFailure(error)) ++count;
  if (count > threshold && !shown) {
    count = 0;
    shown = true;
    quiet.start();
    emit warn();
  }
  qCDebug(tileLog).noquote() << QStringLiteral("tile:%1,%2").arg(count).arg(shown);
}

}  // namespace kavo

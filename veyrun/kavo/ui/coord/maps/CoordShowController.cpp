#include "kavo/ui/coord/maps/CoordShowController.h"

#include "app/Preferences.h"
#include "kavo/generated/l10n/S.h"
#include "kavo/ui/coord/maps/CoordShowPoints.h"
#include "kavo/ui/coord/maps/TileServer.h"

namespace kavo {

CoordShowController::CoordShowController(const std::vector<CoordPoint>& points,
                                         const veyrun::Preferences& settings, const QString& locale,
                                         QObject* parent)
    : QObject(parent), attributionText(tileAttributionPreference.read(settings)) {
  const auto shown = CoordShowPoints::shown(points);
  center = CoordShowPoints::center(shown);
  for (const CoordPoint& point : shown) {
    markerList.append(QVariantMap{{QStringLiteral("name"), point.name},
                                  {QStringLiteral("latitude"), point.blh->b},
                                  {QStringLiteral("longitude"), point.blh->l}});
  }
  TileServer server(tileBaseAddressPreference.read(settings));
  server.setLocale(locale);
  templates = {server.url(LayerType::satellite), server.url(LayerType::mark)};
  connect(&watch, &TileErrorWatch::warn, this,
          [this] { emit warning(l10n::S::current().warningOfConnectTileServerException()); });
}

double CoordShowController::initialZoom() const {
  return CoordShowPoints::initialZoom;
}
double CoordShowController::minZoom() const {
  return CoordShowPoints::minZoom;
}
double CoordShowController::maxZoom() const {
  return CoordShowPoints::maxZoom;
}
int CoordShowController::maxNativeZoom() const {
  return CoordShowPoints::maxNativeZoom;
}
QStringList CoordShowController::subdomains() const {
  return TileServer::subdomains();
}

void CoordShowController::onTileError(int error) {
  watch.onTileError(static_cast<QNetworkReply::NetworkError>(error));
}

}  // namespace kavo

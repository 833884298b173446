/*
 * Converts between degrees and Web Mercator world pixels and fills tile address templates. Both
 * conversions scale by the same world width, so a pixel is only meaningful together with the zoom
 * it was computed for.
 */
#include "kavo/ui/coord/maps/TileMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QStringList>

namespace kavo {

double TileMath::worldSize(double zoom) {
  return tileSize * std::exp2(zoom);
}

QPointF TileMath::worldPixel(double latitude, double longitude, double zoom) {
  const double size = worldSize(zoom);
  const double phi = std::clamp(latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180.0;
  const double x = (longitude + 180.0) / 360.0 * size;
  // Y grows southwards: the equator lands at half the size, the north limit at 0. Without the
  // clamp, a pole would land far outside the square.
  const double y = (1.0 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2.0 * size;
  return {x, y};
}

QPointF TileMath::position(QPointF pixel, double zoom) {
  const double size = worldSize(zoom);
  const double longitude = pixel.x() / size * 360.0 - 180.0;
  const double n = std::numbers::pi * (1.0 - 2.0 * pixel.y() / size);
  const double latitude = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
  return {latitude, longitude};
}

QString TileMath::tileAddress(const QString& pattern, int z, int x, int y,
                              const QStringList& subdomains) {
  QString address = pattern;
  address.replace(QStringLiteral("{z}"), QString::number(z));
  address.replace(QStringLiteral("{x}"), QString::number(x));
  address.replace(QStringLiteral("{y}"), QString::number(y));
  if (!subdomains.isEmpty()) {
    // Tile x 5, y 4 with seven subdomains gives 9 % 7 = 2, so a tile keeps its subdomain on every
    // request.
    const auto index = static_cast<qsizetype>(std::abs(x + y) % subdomains.size());
    address.replace(QStringLiteral("{s}"), subdomains.at(index));
  }
  return address;
}

}  // namespace kavo

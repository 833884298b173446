#pragma once

#include <QPointF>
#include <QString>

namespace kavo {

// The XYZ grid of 256-pixel Web Mercator (EPSG:3857) tiles.
class TileMath {
 public:
  static constexpr int tileSize = 256;
  // Web Mercator's latitude limit, where the square world ends.
  static constexpr double maxLatitude = 85.05112877980659;

  // The world pixel of a position at a (fractional) zoom; latitudes beyond the limit are
  // held at it.
  [[nodiscard]] static QPointF worldPixel(double latitude, double longitude, double zoom);
  // The position of a world pixel: x is latitude, y longitude.
  [[nodiscard]] static QPointF position(QPointF pixel, double zoom);
  [[nodiscard]] static double worldSize(double zoom);
  // A tile address: {z}, {x}, {y} and {s} (one of the subdomains, chosen by the tile) filled.
  [[nodiscard]] static QString tileAddress(const QString& pattern, int z, int x, int y,
                                           const QStringList& subdomains);
};

}  // namespace kavo

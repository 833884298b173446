#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantList>

#include "app/TextPreference.h"
#include "kavo/data/Schemas.h"
#include "kavo/ui/coord/maps/TileErrorWatch.h"

namespace veyrun {
class Preferences;
}

namespace kavo {

// Where the map's tiles come from: the maker's tile service. Until it is set, a host under
// the reserved ".invalid" domain, so nothing leaves the machine and tiles stay grey.
inline constexpr veyrun::TextPreference tileBaseAddressPreference{"kavo/map/tileBaseAddress",
                                                                  "https://tiles.veyrun.invalid"};
inline constexpr veyrun::TextPreference tileAttributionPreference{"kavo/map/tileAttribution",
                                                                  "© tile service"};

// The point map page: the points it shows as markers, where it opens, its tile layers
// (imagery, then annotations in the module's language) and the tile-service warning.
class CoordShowController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its route")
  Q_PROPERTY(QVariantList markers READ markers CONSTANT)
  Q_PROPERTY(double centerLatitude READ centerLatitude CONSTANT)
  Q_PROPERTY(double centerLongitude READ centerLongitude CONSTANT)
  Q_PROPERTY(double initialZoom READ initialZoom CONSTANT)
  Q_PROPERTY(double minZoom READ minZoom CONSTANT)
  Q_PROPERTY(double maxZoom READ maxZoom CONSTANT)
  Q_PROPERTY(int maxNativeZoom READ maxNativeZoom CONSTANT)
  Q_PROPERTY(QStringList layerTemplates READ layerTemplates CONSTANT)
  Q_PROPERTY(QStringList subdomains READ subdomains CONSTANT)
  Q_PROPERTY(QString attribution READ attribution CONSTANT)
  Q_PROPERTY(bool layerButtonVisible READ layerButtonVisible CONSTANT)

 public:
  // `points` as the list hands them over; only those with a geodetic form on the globe stay.
  CoordShowController(const std::vector<CoordPoint>& points, const veyrun::Preferences& settings,
                      const QString& locale, QObject* parent = nullptr);

  [[nodiscard]] const QVariantList& markers() const { return markerList; }
  [[nodiscard]] double centerLatitude() const { return center.x(); }
  [[nodiscard]] double centerLongitude() const { return center.y(); }
  [[nodiscard]] double initialZoom() const;
  [[nodiscard]] double minZoom() const;
  [[nodiscard]] double maxZoom() const;
  [[nodiscard]] int maxNativeZoom() const;
  [[nodiscard]] const QStringList& layerTemplates() const { return templates; }
  [[nodiscard]] QStringList subdomains() const;
  [[nodiscard]] const QString& attribution() const { return attributionText; }
  [[nodiscard]] bool layerButtonVisible() const { return false; }
  [[nodiscard]] TileErrorWatch& errorWatch() { return watch; }

  // A tile of the map failed (the map's `tileError`).
  Q_INVOKABLE void onTileError(int error);

 signals:
  // The message bar's text.
  void warning(const QString& text);

 private:
  QVariantList markerList;
  QPointF center;
  QStringList templates;
  QString attributionText;
  TileErrorWatch watch{this};
};

}  // namespace kavo

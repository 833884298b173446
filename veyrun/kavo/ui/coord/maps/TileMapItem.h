#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>

namespace kavo {

// A web map of our own on the XYZ grid of 256-pixel Web Mercator tiles: layers drawn bottom
// first from address templates, tiles fetched with QNetworkAccessManager and kept a few rows
// and columns beyond the view, scaled up past the native zoom. Drag, fling, pinch, double-tap,
// double-tap-and-drag and the wheel move and zoom it; nothing rotates it. UI thread only.
class TileMapItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY viewChanged)
  Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY viewChanged)
  Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY viewChanged)
  Q_PROPERTY(double minZoom READ minZoom WRITE setMinZoom NOTIFY viewChanged)
  Q_PROPERTY(double maxZoom READ maxZoom WRITE setMaxZoom NOTIFY viewChanged)
  Q_PROPERTY(int maxNativeZoom READ maxNativeZoom WRITE setMaxNativeZoom NOTIFY viewChanged)
  Q_PROPERTY(int keepBuffer READ keepBuffer WRITE setKeepBuffer NOTIFY viewChanged)
  // Bottom first; the first layer has the background colour under it, the others are clear.
  Q_PROPERTY(
      QStringList layerTemplates READ layerTemplates WRITE setLayerTemplates NOTIFY layersChanged)
  Q_PROPERTY(QStringList subdomains READ subdomains WRITE setSubdomains NOTIFY layersChanged)
  Q_PROPERTY(
      QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY layersChanged)
  // Raised with every view change, for bindings that place items on the map.
  Q_PROPERTY(int viewRevision READ viewRevision NOTIFY viewChanged)
  Q_PROPERTY(int loadedTiles READ loadedTiles NOTIFY tilesChanged)

 public:
  static constexpr int tileSize = 256;

  explicit TileMapItem(QQuickItem* parent = nullptr);
  ~TileMapItem() override;

  [[nodiscard]] static QByteArray userAgent();

  [[nodiscard]] double latitude() const { return lat; }
  void setLatitude(double value);
  [[nodiscard]] double longitude() const { return lon; }
  void setLongitude(double value);
  [[nodiscard]] double zoom() const { return zoomLevel; }
  void setZoom(double value);
  [[nodiscard]] double minZoom() const { return lowest; }
  void setMinZoom(double value);
  [[nodiscard]] double maxZoom() const { return highest; }
  void setMaxZoom(double value);
  [[nodiscard]] int maxNativeZoom() const { return nativeMax; }
  void setMaxNativeZoom(int value);
  [[nodiscard]] int keepBuffer() const { return buffer; }
  void setKeepBuffer(int value);
  [[nodiscard]] const QStringList& layerTemplates() const { return templates; }
  void setLayerTemplates(const QStringList& value);
  [[nodiscard]] const QStringList& subdomains() const { return subs; }
  void setSubdomains(const QStringList& value);
  [[nodiscard]] QColor backgroundColor() const { return background; }
  void setBackgroundColor(const QColor& value);
  [[nodiscard]] int viewRevision() const { return revision; }
  [[nodiscard]] int loadedTiles() const { return static_cast<int>(tiles.size()); }

  // The item point of a position.
  Q_INVOKABLE [[nodiscard]] QPointF toScreen(double latitude, double longitude) const;
  // The position (x latitude, y longitude) under an item point.
  Q_INVOKABLE [[nodiscard]] QPointF toPosition(QPointF point) const;
  // Zooms to a level, keeping the position under `anchor` where it is.
  Q_INVOKABLE void zoomAround(double level, QPointF anchor);
  Q_INVOKABLE void panBy(QPointF delta);
  // The tile zoom drawn at the present zoom, and the addresses the view keeps.
  [[nodiscard]] int tileZoom() const;
  [[nodiscard]] QStringList wantedAddresses() const;

  void paint(QPainter* painter) override;

 signals:
  void viewChanged();
  void layersChanged();
  void tilesChanged();
  // One tile failed to load: the network error and its address.
  void tileError(int error, const QString& address);

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void touchEvent(QTouchEvent* event) override;

 private:
  struct TileKey {
    int layer, z, x, y;
    bool operator==(const TileKey&) const = default;
  };
  friend size_t qHash(const TileKey& key, size_t seed) {
    return qHashMulti(seed, key.layer, key.z, key.x, key.y);
  }
  struct Range {
    int z, x0, x1, y0, y1;
  };
  [[nodiscard]] QPointF centerPixel() const;
  void setCenterPixel(QPointF pixel);
  [[nodiscard]] Range keptRange() const;
  void viewMoved();
  void scheduleLoad();
  void load();
  void request(const TileKey& key);
  void prune(const Range& kept);
  void abortAll();
  [[nodiscard]] QString addressOf(const TileKey& key) const;
  void startFling(QPointF velocity);

  double lat = 0, lon = 0, zoomLevel = 3, lowest = 3, highest = 20;
  int nativeMax = 18, buffer = 5, revision = 0;
  QStringList templates, subs;
  QColor background{0xE0, 0xE0, 0xE0};
  QNetworkAccessManager network;
  QHash<TileKey, QImage> tiles;
  QHash<TileKey, QPointer<QNetworkReply>> pending;
  QTimer loadTimer;

  // Gestures.
  QPointF lastPoint;
  QPointF velocity;
  QElapsedTimer moveClock;
  bool dragging = false;
  bool zoomDragging = false;
  QPointF zoomDragStart;
  double zoomDragFrom = 0;
  QElapsedTimer sinceDoubleTap;
  double pinchStartDistance = 0;
  double pinchStartZoom = 0;
  QVariantAnimation fling;
  QPointF flingVelocity;
};

}  // namespace kavo

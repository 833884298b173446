#include "kavo/ui/coord/maps/TileMapItem.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QNetworkRequest>
#include <QPainter>

#include "kavo/ui/coord/maps/TileMath.h"

namespace kavo {

namespace {
constexpr int flingMs = 600;
constexpr int doubleTapDragMs = 400;
}  // namespace

TileMapItem::TileMapItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
  setAcceptTouchEvents(true);
  setClip(true);
  loadTimer.setSingleShot(true);
  loadTimer.setInterval(0);
  connect(&loadTimer, &QTimer::timeout, this, &TileMapItem::load);
  fling.setDuration(flingMs);
  fling.setStartValue(1.0);
  fling.setEndValue(0.0);
  fling.setEasingCurve(QEasingCurve::OutCubic);
  connect(&fling, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    // The remaining speed times one frame.
    panBy(flingVelocity * value.toDouble() * 16.0);
  });
}

void TileMapItem::abortAll() {
  const auto dropped = std::exchange(pending, {});
  for (const auto& reply : dropped) {
    if (reply) reply->abort();
  }
}

TileMapItem::~TileMapItem() { abortAll(); }

QByteArray TileMapItem::userAgent() {
  return QByteArrayLiteral("veyrun-tile-map (chrome)");
}

void TileMapItem::setLatitude(double value) {
  if (value == lat) return;
  lat = std::clamp(value, -TileMath::maxLatitude, TileMath::maxLatitude);
  viewMoved();
}

void TileMapItem::setLongitude(double value) {
  if (value == lon) return;
  lon = value;
  viewMoved();
}

void TileMapItem::setZoom(double value) {
  const double next = std::clamp(value, lowest, highest);
  if (next == zoomLevel) return;
  zoomLevel = next;
  viewMoved();
}

void TileMapItem::setMinZoom(double value) {
  lowest = value;
  setZoom(zoomLevel);
}

void TileMapItem::setMaxZoom(double value) {
  highest = value;
  setZoom(zoomLevel);
}

void TileMapItem::setMaxNativeZoom(int value) {
  nativeMax = value;
  viewMoved();
}

void TileMapItem::setKeepBuffer(int value) {
  buffer = std::max(0, value);
  viewMoved();
}

void TileMapItem::setLayerTemplates(const QStringList& value) {
  if (value == templates) return;
  templates = value;
  abortAll();
  tiles.clear();
  emit layersChanged();
  emit tilesChanged();
  scheduleLoad();
}

void TileMapItem::setSubdomains(const QStringList& value) {
  subs = value;
  emit layersChanged();
}

void TileMapItem::setBackgroundColor(const QColor& value) {
  background = value;
  emit layersChanged();
  update();
}

QPointF TileMapItem::centerPixel() const {
  return TileMath::worldPixel(lat, lon, zoomLevel);
}

void TileMapItem::setCenterPixel(QPointF pixel) {
  const double size = TileMath::worldSize(zoomLevel);
  pixel.setY(std::clamp(pixel.y(), 0.0, size));
  const QPointF position = TileMath::position(pixel, zoomLevel);
  lat = position.x();
  // One world wide, so the longitude stays readable.
  lon = std::remainder(position.y(), 360.0);
  viewMoved();
}

QPointF TileMapItem::toScreen(double latitude, double longitude) const {
  const QPointF world = TileMath::worldPixel(latitude, longitude, zoomLevel);
  const QPointF center = centerPixel();
  return {world.x() - center.x() + width() / 2, world.y() - center.y() + height() / 2};
}

QPointF TileMapItem::toPosition(QPointF point) const {
  const QPointF center = centerPixel();
  return TileMath::position(
      {center.x() + point.x() - width() / 2, center.y() + point.y() - height() / 2}, zoomLevel);
}

void TileMapItem::zoomAround(double level, QPointF anchor) {
  const double next = std::clamp(level, lowest, highest);
  if (next == zoomLevel) return;
  const QPointF held = toPosition(anchor);
  zoomLevel = next;
  // Put the held position back under the anchor.
  const QPointF world = TileMath::worldPixel(held.x(), held.y(), zoomLevel);
  setCenterPixel({world.x() - anchor.x() + width() / 2, world.y() - anchor.y() + height() / 2});
}

void TileMapItem::panBy(QPointF delta) {
  setCenterPixel(centerPixel() - delta);
}

void TileMapItem::viewMoved() {
  ++revision;
  emit viewChanged();
  scheduleLoad();
  update();
}

void TileMapItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) viewMoved();
}

int TileMapItem::tileZoom() const {
  return std::clamp(static_cast<int>(std::round(zoomLevel)), 0, nativeMax);
}

TileMapItem::Range TileMapItem::keptRange() const {
  const int z = tileZoom();
  // Tiles of zoom z drawn at the present zoom.
  const double scale = std::exp2(zoomLevel - z);
  const double drawn = tileSize * scale;
  const QPointF center = centerPixel() / scale;
  const double halfW = width() / 2 / scale, halfH = height() / 2 / scale;
  const int count = 1 << z;
  Range r{z, 0, 0, 0, 0};
  (void)drawn;
  r.x0 = static_cast<int>(std::floor((center.x() - halfW) / tileSize)) - buffer;
  r.x1 = static_cast<int>(std::floor((center.x() + halfW) / tileSize)) + buffer;
  r.y0 = std::max(0, static_cast<int>(std::floor((center.y() - halfH) / tileSize)) - buffer);
  r.y1 =
      std::min(count - 1, static_cast<int>(std::floor((center.y() + halfH) / tileSize)) + buffer);
  return r;
}

QString TileMapItem::addressOf(const TileKey& key) const {
  const int count = 1 << key.z;
  const int x = ((key.x % count) + count) % count;
  return TileMath::tileAddress(templates.value(key.layer), key.z, x, key.y, subs);
}

QStringList TileMapItem::wantedAddresses() const {
  QStringList out;
  if (width() <= 0 || height() <= 0) return out;
  const Range r = keptRange();
  for (int layer = 0; layer < templates.size(); ++layer) {
    for (int y = r.y0; y <= r.y1; ++y) {
      for (int x = r.x0; x <= r.x1; ++x) out << addressOf({layer, r.z, x, y});
    }
  }
  return out;
}

void TileMapItem::scheduleLoad() {
  if (!loadTimer.isActive()) loadTimer.start();
}

void TileMapItem::load() {
  if (width() <= 0 || height() <= 0 || templates.isEmpty()) return;
  const Range r = keptRange();
  prune(r);
  // The tiles nearest the middle of the view first, each layer in turn.
  const double scale = std::exp2(zoomLevel - r.z);
  const QPointF middle = centerPixel() / scale / tileSize;
  std::vector<TileKey> wanted;
  const int count = 1 << r.z;
  for (int y = r.y0; y <= r.y1; ++y) {
    for (int x = r.x0; x <= r.x1; ++x) {
      for (int layer = 0; layer < templates.size(); ++layer) {
        if (!templates[layer].isEmpty()) wanted.push_back({layer, r.z, x, y});
      }
    }
  }
  const auto distance = [&middle](const TileKey& k) {
    return std::hypot(k.x + 0.5 - middle.x(), k.y + 0.5 - middle.y());
  };
  std::stable_sort(wanted.begin(), wanted.end(), [&](const TileKey& a, const TileKey& b) {
    return distance(a) < distance(b);
  });
  for (TileKey key : wanted) {
    key.x = ((key.x % count) + count) % count;
    if (!tiles.contains(key) && !pending.contains(key)) request(key);
  }
}

void TileMapItem::request(const TileKey& key) {
  QNetworkRequest request{QUrl(addressOf(key))};
  // Only the tile's own address and our agent go out; no credential, no cookie.
  request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  request.setTransferTimeout(15000);
  QNetworkReply* reply = network.get(request);
  pending.insert(key, reply);
  connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
    reply->deleteLater();
    if (pending.value(key) == reply) pending.remove(key);
    if (reply->error() == QNetworkReply::OperationCanceledError) return;
    if (reply->error() != QNetworkReply::NoError) {
      emit tileError(static_cast<int>(reply->error()), reply->url().toString());
      return;
    }
    QImage image;
    if (!image.loadFromData(reply->readAll())) {
      emit tileError(static_cast<int>(QNetworkReply::UnknownContentError), reply->url().toString());
      return;
    }
    tiles.insert(key, image);
    emit tilesChanged();
    update();
  });
}

void TileMapItem::prune(const Range& kept) {
  // Tiles of other zooms go once the kept area is asked for; out-of-range ones too.
  for (auto it = tiles.begin(); it != tiles.end();) {
    const TileKey& k = it.key();
    const bool inside = k.z == kept.z && k.y >= kept.y0 && k.y <= kept.y1;
    it = inside ? std::next(it) : tiles.erase(it);
  }
  // Taken out first: an aborted reply finishes at once, and its handler looks the hash up.
  std::vector<QPointer<QNetworkReply>> dropped;
  for (auto it = pending.begin(); it != pending.end();) {
    const TileKey& k = it.key();
    if (k.z != kept.z || k.y < kept.y0 || k.y > kept.y1) {
      dropped.push_back(it.value());
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& reply : dropped) {
    if (reply) reply->abort();
  }
}

void TileMapItem::paint(QPainter* painter) {
  painter->fillRect(boundingRect(), background);
  if (templates.isEmpty()) return;
  const Range r = keptRange();
  const double scale = std::exp2(zoomLevel - r.z);
  const double drawn = tileSize * scale;
  const QPointF center = centerPixel();
  const int count = 1 << r.z;
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (int layer = 0; layer < templates.size(); ++layer) {
    for (int y = r.y0; y <= r.y1; ++y) {
      for (int x = r.x0; x <= r.x1; ++x) {
        const auto it = tiles.constFind({layer, r.z, ((x % count) + count) % count, y});
        if (it == tiles.constEnd()) continue;
        const QRectF target(x * drawn - center.x() + width() / 2,
                            y * drawn - center.y() + height() / 2, drawn, drawn);
        if (target.intersects(boundingRect())) painter->drawImage(target, *it);
      }
    }
  }
}

void TileMapItem::mousePressEvent(QMouseEvent* event) {
  fling.stop();
  dragging = true;
  lastPoint = event->position();
  velocity = {};
  moveClock.start();
  // A press soon after a double tap zooms while dragging up and down.
  zoomDragging = sinceDoubleTap.isValid() && sinceDoubleTap.elapsed() < doubleTapDragMs;
  zoomDragStart = event->position();
  zoomDragFrom = zoomLevel;
  event->accept();
}

void TileMapItem::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging) return;
  const QPointF point = event->position();
  if (zoomDragging) {
    zoomAround(zoomDragFrom + (zoomDragStart.y() - point.y()) / 100.0, zoomDragStart);
  } else {
    const QPointF delta = point - lastPoint;
    const qint64 ms = std::max<qint64>(1, moveClock.restart());
    velocity = delta / static_cast<double>(ms);
    panBy(delta);
  }
  lastPoint = point;
  event->accept();
}

void TileMapItem::mouseReleaseEvent(QMouseEvent* event) {
  dragging = false;
  if (!zoomDragging && moveClock.isValid() && moveClock.elapsed() < 50 &&
      std::hypot(velocity.x(), velocity.y()) > 0.3) {
    startFling(velocity);
  }
  zoomDragging = false;
  event->accept();
}

void TileMapItem::mouseDoubleClickEvent(QMouseEvent* event) {
  zoomAround(std::floor(zoomLevel) + 1, event->position());
  sinceDoubleTap.start();
  event->accept();
}

void TileMapItem::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0) zoomAround(zoomLevel + steps * 0.5, event->position());
  event->accept();
}

void TileMapItem::touchEvent(QTouchEvent* event) {
  const auto& points = event->points();
  if (points.size() < 2) {
    pinchStartDistance = 0;
    // One finger is handled as the mouse the touch is turned into.
    event->ignore();
    return;
  }
  const QPointF a = points[0].position(), b = points[1].position();
  const double distance = std::hypot(a.x() - b.x(), a.y() - b.y());
  const QPointF middle = (a + b) / 2;
  if (pinchStartDistance <= 0 || event->type() == QEvent::TouchBegin) {
    pinchStartDistance = distance;
    pinchStartZoom = zoomLevel;
  } else if (distance > 0) {
    // Scale only: the angle between the fingers is never read.
    zoomAround(pinchStartZoom + std::log2(distance / pinchStartDistance), middle);
  }
  if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel) {
    pinchStartDistance = 0;
  }
  event->accept();
}

void TileMapItem::startFling(QPointF v) {
  flingVelocity = v;
  fling.stop();
  fling.start();
}

}  // namespace kavo

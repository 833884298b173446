#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "kavo/ui/coord/CoordPageDeps.h"

namespace kavo {

// Makes the controllers of the coordinate point pages on the run's services; each page asks
// for its own and parents it to itself, so it goes with the page. The QML finds it as
// `coordPages`. The edit, map, gallery and camera pages are pushed directly. UI thread only.
class CoordPages final : public QObject {
  Q_OBJECT

 public:
  explicit CoordPages(CoordPageDeps deps, QObject* parent = nullptr);

  // Registers the pages' C++ types for QML ("Kavo.Map" with the tile map), once per run.
  static void registerTypes();
  // Registers the list, creation and detail pages in the module's route table, their QML
  // under `root` (the folder holding "kavo/").
  static void registerRoutes(const QUrl& root);

  Q_INVOKABLE QObject* createRepository(QObject* owner);
  Q_INVOKABLE QObject* createCreate(QObject* owner);
  Q_INVOKABLE QObject* createDetail(QObject* owner, const QVariant& arguments);
  // Null when the point is gone: the page then closes.
  Q_INVOKABLE QObject* createEdit(QObject* owner, const QString& pointId);
  Q_INVOKABLE QObject* createMap(QObject* owner, const QStringList& pointIds);
  Q_INVOKABLE QObject* createPhotos(QObject* owner, const QString& pointId);
  Q_INVOKABLE QObject* createCamera(QObject* owner);

  static void openEdit(const CoordPageDeps& deps, const QString& pointId);
  static void openMap(const CoordPageDeps& deps, const QStringList& pointIds);
  static void openGallery(const CoordPageDeps& deps, const QString& pointId);
  static void openCamera(const CoordPageDeps& deps, const QString& pointId, bool fromThumbnail);

 private:
  CoordPageDeps deps;
};

}  // namespace kavo

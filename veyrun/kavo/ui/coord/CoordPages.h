#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "kavo/ui/coord/CoordPageDeps.h"
#include "widgets/EngineProvided.h"

namespace kavo {

class CameraController;
class CoordCreateController;
class CoordDetailController;
class CoordEditController;
class CoordRepositoryController;
class CoordShowController;
class PointPhotoController;

// Makes the controllers of the coordinate point pages on the run's services; each page asks
// for its own and parents it to itself, so it goes with the page. The QML reads it as the
// singleton `CoordPages`. The edit, map, gallery and camera pages are pushed directly. UI thread
// only.
class CoordPages final : public QObject, public veyrun::EngineProvided<CoordPages> {
  Q_OBJECT
  Q_MOC_INCLUDE("kavo/ui/coord/CoordCreateController.h")
  Q_MOC_INCLUDE("kavo/ui/coord/CoordDetailController.h")
  Q_MOC_INCLUDE("kavo/ui/coord/CoordEditController.h")
  Q_MOC_INCLUDE("kavo/ui/coord/CoordRepositoryController.h")
  Q_MOC_INCLUDE("kavo/ui/coord/maps/CoordShowController.h")
  Q_MOC_INCLUDE("kavo/ui/coord/photo/CameraController.h")
  Q_MOC_INCLUDE("kavo/ui/coord/photo/PointPhotoController.h")

 public:
  explicit CoordPages(CoordPageDeps deps, QObject* parent = nullptr);

  // Registers the list, creation and detail pages in the module's route table, their QML
  // under `root` (the folder holding "kavo/").
  static void registerRoutes(const QUrl& root);

  Q_INVOKABLE kavo::CoordRepositoryController* createRepository(QObject* owner);
  Q_INVOKABLE kavo::CoordCreateController* createCreate(QObject* owner);
  Q_INVOKABLE kavo::CoordDetailController* createDetail(QObject* owner, const QVariant& arguments);
  // Null when the point is gone: the page then closes.
  Q_INVOKABLE kavo::CoordEditController* createEdit(QObject* owner, const QString& pointId);
  Q_INVOKABLE kavo::CoordShowController* createMap(QObject* owner, const QStringList& pointIds);
  Q_INVOKABLE kavo::PointPhotoController* createPhotos(QObject* owner, const QString& pointId);
  Q_INVOKABLE kavo::CameraController* createCamera(QObject* owner);

  static void openEdit(const CoordPageDeps& deps, const QString& pointId);
  static void openMap(const CoordPageDeps& deps, const QStringList& pointIds);
  static void openGallery(const CoordPageDeps& deps, const QString& pointId);
  static void openCamera(const CoordPageDeps& deps, const QString& pointId, bool fromThumbnail);

 private:
  CoordPageDeps deps;
};

}  // namespace kavo

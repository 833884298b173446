/*
 * Gives QML one point's photos and turns its calls into bloc events. Reads go straight to the
 * bloc's state, and each state change comes back as a single stateChanged that refreshes the bound
 * properties. Opening pages and the capture dialog goes through the page dependencies, while
 * saving and deleting stay with the bloc.
 */
#include "kavo/ui/coord/photo/PointPhotoController.h"

#include <QDateTime>
#include <QLoggingCategory>

#include "kavo/ui/KavoToast.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/CoordPages.h"
#include "route/Navigator.h"

namespace kavo {

namespace {
Q_LOGGING_CATEGORY(galleryLog, "kavo.coord.gallery")
}

PointPhotoController::PointPhotoController(CoordPageDeps given, QString pointId, QObject* parent)
    : QObject(parent),
      deps(std::move(given)),
      id(std::move(pointId)),
      bloc(deps.projects()),
      states(bloc.listenState([this](const PointPhotoViewState& s) {
        qCDebug(galleryLog) << "PointPhotoView:" << s.imageCount();
        emit stateChanged();
      })),
      notices(bloc.listenNotice(
          [this](const QString& text) { showToast(deps.toasts(), text, HintLevel::error); })) {
  // Both listeners are members initialised before this body runs, so the state or notice this
  // first query causes reaches them.
  bloc.add(photo::QueryPoint{id});
}

PointPhotoController::~PointPhotoController() {
  bloc.close();
}

QList<QUrl> PointPhotoController::images() const {
  QList<QUrl> out;
  for (const QString& path : bloc.state().images) out << QUrl::fromLocalFile(path);
  return out;
}

void PointPhotoController::pageChanged(int index) {
  bloc.add(photo::PhotoViewIndexChanged{index});
}

void PointPhotoController::removeCurrent() {
  // The index is read now and travels with the event, so the deletion names the photo shown at the
  // time of the call.
  bloc.add(photo::RemovePointMaker{bloc.state().currentIndex});
}

void PointPhotoController::confirmCapture(const QString& path) {
  // Taken when the dialog opens, so the stored time doesn't depend on how long the user waits
  // before saving.
  const QDateTime time = QDateTime::currentDateTime();
  auto* dialog = new PhotoConfirmation(deps.modal, path, bound([this, path, time] {
                                         bloc.add(photo::SavePointMaker{path, time});
                                       }));
  deps.modal.show(ModalLayer::Modal{
      .source = deps.page(QStringLiteral("kavo/ui/coord/photo/TakePictureDialog.qml")),
      .properties = {{QStringLiteral("confirmation"), QVariant::fromValue<QObject*>(dialog)}},
      .barrierDismissible = false,
      .barrierColor = QColor(0, 0, 0, 0x66),
      .owner = dialog});
}

void PointPhotoController::openFromThumbnail() {
  if (imageCount() > 0) {
    CoordPages::openGallery(deps, id);
  } else {
    CoordPages::openCamera(deps, id, true);
  }
}

void PointPhotoController::openCamera() {
  CoordPages::openCamera(deps, id, false);
}

void PointPhotoController::leaveCamera(bool fromThumbnail) {
  // Read before the pop: this controller goes with the camera page.
  const bool toGallery = fromThumbnail && imageCount() > 0;
  // Local copies, because members can't be relied on once the pop has run; the gallery is opened
  // from these alone.
  CoordPageDeps kept = deps;
  const QString point = id;
  kept.navigator.pop();
  if (toGallery) CoordPages::openGallery(kept, point);
}

PhotoConfirmation::PhotoConfirmation(ModalLayer& modal, QString path, std::function<void()> onSave,
                                     QObject* parent)
    : QObject(parent), modal(modal), path(std::move(path)), onSave(std::move(onSave)) {}

void PhotoConfirmation::redo() {
  // The save callback isn't run, so no photo is added to the point.
  modal.close();
}

void PhotoConfirmation::save() {
  // Runs before the close because the callback belongs to this dialog object, which is also the
  // owner given to the modal.
  if (onSave) onSave();
  modal.close();
}

}  // namespace kavo

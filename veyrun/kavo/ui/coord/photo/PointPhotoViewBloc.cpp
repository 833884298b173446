/*
 * Keeps one point's photo list and the shown index in step with the project repository. QueryPoint
 * loads the point and starts a watch on it; each change the watch reports is read again and
 * returns as a PointInfoChanged event. Saving and removing work on the held copy of the point, so
 * they do nothing until a query has found one. New lists reach the state through showImages, which
 * also corrects the index.
 */
#include "kavo/ui/coord/photo/PointPhotoViewBloc.h"

#include <algorithm>

#include <QLoggingCategory>

#include "kavo/data/ProjectRepository.h"
#include "kavo/generated/l10n/S.h"
#include "utils/Overloaded.h"

namespace kavo {

namespace {

Q_LOGGING_CATEGORY(photoLog, "kavo.coord.photo")

}  // namespace

QString PointPhotoViewState::title() const {
  // The index counts from 0 and the title from 1: index 1 of 5 photos reads "2/5", and index -1
  // with none reads "0/0".
  return QStringLiteral("%1/%2").arg(currentIndex + 1).arg(imageCount());
}

PointPhotoViewState PointPhotoViewState::copyWith(const Changes& changes) const {
  PointPhotoViewState next = *this;
  // An unset field keeps its old value, while a set but empty list does replace the images.
  if (changes.images) next.images = *changes.images;
  if (changes.currentIndex) next.currentIndex = *changes.currentIndex;
  return next;
}

PointPhotoViewBloc::PointPhotoViewBloc(ProjectRepository& projects)
    : StateController(PointPhotoViewState{}), projects(projects) {}

PointPhotoViewBloc::~PointPhotoViewBloc() {
  // Called here because onClose is virtual: from the base destructor this class's override would
  // no longer be reached.
  close();
}

void PointPhotoViewBloc::showImages(const QStringList& images) {
  int index = state().currentIndex;
  // A photo arriving in an empty list is shown; otherwise the index stays within the list.
  if (!images.isEmpty()) index = std::clamp(index, 0, static_cast<int>(images.size()) - 1);
  emitState(state().copyWith({.images = images, .currentIndex = index}));
}

void PointPhotoViewBloc::onEvent(const PointPhotoViewEvent& event) {
  std::visit(veyrun::Overloaded{
                 [this](const photo::QueryPoint& e) {
                   auto found = projects.findPoint(e.pointId);
                   // The outer test covers a failed lookup, the inner one a point that doesn't
                   // exist; both leave the state as it was.
                   if (!found || !*found) return;
                   point = **found;
                   pointSubscription = projects.pointChanges(point->id);
                   if (pointSubscription) {
                     // The watch is also the connection's context, so resetting or replacing it
                     // ends the callback that captures this.
                     QObject::connect(pointSubscription.get(), &veyrun::StoreWatch::fired,
                                      pointSubscription.get(), [this](const veyrun::WatchEvent& w) {
                                        // After a deletion the last known photos stay in the
                                        // state.
                                        if (w.deleted || !point) return;
                                        auto again = projects.findPoint(point->id);
                                        if (again && *again) add(photo::PointInfoChanged{**again});
                                      });
                   }
                   showImages(point->imagePaths);
                 },
                 [this](const photo::SavePointMaker& e) {
                   if (!point) return;
                   // Success emits nothing here; the longer list arrives through the watch.
                   auto saved = projects.addCoordinatesImage(*point, e.path, e.time);
                   if (!saved) {
                     qCWarning(photoLog).noquote()
                         << "the photo was not saved:" << saved.error().detail;
                     notify(l10n::S::current().commandFailure());
                   }
                 },
                 [this](const photo::RemovePointMaker& e) {
                   if (!point || e.index < 0 || e.index >= state().imageCount()) return;
                   const int count = state().imageCount();
                   // Deleting the last photo of the list shows the one before it.
                   const int desired =
                       e.index + 1 == count ? state().currentIndex - 1 : state().currentIndex;
                   auto removed = projects.removeCoordinatesImage(*point, e.index);
                   // A failed removal is only logged, without a notice, and the index stays.
                   if (!removed) {
                     qCWarning(photoLog).noquote()
                         << "the photo was not removed:" << removed.error().detail;
                     return;
                   }
                   int index = desired;
                   // The store may have told the new list already.
                   const int now = state().imageCount();
                   // A shorter count means the new list is already in the state, so the index must
                   // fit it: removing photo 0 of three while index 2 is shown leaves two, and 2
                   // becomes 1. With an unchanged count, showImages does the clamping when the
                   // list arrives.
                   if (now < count && now > 0) index = std::clamp(desired, 0, now - 1);
                   emitState(state().copyWith({.currentIndex = index}));
                 },
                 [this](const photo::PointInfoChanged& e) {
                   // The held copy is renewed too, because later saves and removals pass it to the
                   // repository.
                   point = e.point;
                   showImages(e.point.imagePaths);
                 },
                 [this](const photo::PhotoViewIndexChanged& e) {
                   emitState(state().copyWith({.currentIndex = e.index}));
                 },
             },
             event);
}

void PointPhotoViewBloc::onClose() {
  pointSubscription.reset();
}

}  // namespace kavo

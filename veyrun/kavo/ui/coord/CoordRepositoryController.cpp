#include "kavo/ui/coord/CoordRepositoryController.h"

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/CoordPages.h"
#include "route/Navigator.h"

namespace kavo {

CoordRepositoryController::CoordRepositoryController(CoordPageDeps given, QObject* parent)
    : QObject(parent),
      deps(std::move(given)),
      table(new DataGridStateManager(CoordRepositoryBloc::columns(), this)),
      bloc(deps.projects()),
      states(bloc.listenState([this](const CoordRepositoryState&) { emit stateChanged(); })) {
  connect(table, &DataGridStateManager::changed, this, &CoordRepositoryController::gridChanged);
  connect(table, &DataGridStateManager::selected, this, &CoordRepositoryController::openRow);
  bloc.add(CoordPointFetched{});
}

CoordRepositoryController::~CoordRepositoryController() {
  bloc.close();
}

int CoordRepositoryController::count() const {
  return static_cast<int>(bloc.state().points.size());
}

void CoordRepositoryController::gridLoaded() {
  bloc.add(GridLoaded{table});
}

void CoordRepositoryController::deleteChecked() {
  if (!canDelete()) return;
  const int checked = static_cast<int>(table->checkedRows().size());
  // The layer outlives the page; the page may be gone when the dialog is confirmed.
  ModalLayer& modal = deps.modal;
  // Only the deletion is the page's: the question closes whether or not the page is there.
  showMessageDialog(
      modal, l10n::S::current().deletePoint(checked),
      [deletion = bound([this] { bloc.add(DeletePoints{bloc.checkedIds()}); }), &modal] {
        deletion();
        modal.close();
      });
}

void CoordRepositoryController::create() {
  deps.navigator.pushNamed(QStringLiteral("/coord/CoordCreatePage"));
}

void CoordRepositoryController::showOnMap() {
  if (!canShowPoints()) return;
  QStringList ids;
  for (const CoordPoint& point : bloc.checkedPoints()) ids << point.id;
  CoordPages::openMap(deps, ids);
}

void CoordRepositoryController::openRow(int row) {
  const QString id = table->row(row).value(QStringLiteral("id")).toString();
  deps.navigator.pushNamed(QStringLiteral("/coord/CoordDetailPage"),
                           QVariantMap{{QStringLiteral("pointId"), id}});
  // So the same row answers the next tap.
  table->clearCurrentCell();
}

}  // namespace kavo

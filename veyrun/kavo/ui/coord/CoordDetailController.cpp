/*
 * Links the detail bloc to the table the page shows. Each new state refills the table and notifies
 * the page; before gridLoaded the refill is skipped, and that call then fills the table from the
 * current state. The query is posted at the end of the constructor, when the table and the state
 * listener exist.
 */
#include "kavo/ui/coord/CoordDetailController.h"

#include <QLoggingCategory>

#include "kavo/ui/coord/CoordPages.h"

namespace kavo {

namespace {
Q_LOGGING_CATEGORY(detailLog, "kavo.coord.detail")
}

CoordDetailController::CoordDetailController(CoordPageDeps given, const QVariant& arguments,
                                             QObject* parent)
    : QObject(parent),
      deps(std::move(given)),
      id(CoordDetailBloc::pointIdOf(arguments)),
      table(new DataGridStateManager(CoordDetailBloc::columns(), this)),
      bloc(deps.projects(), id),
      states(bloc.listenState([this](const CoordDetailState&) {
        updateRows();
        emit stateChanged();
      })) {
  qCDebug(detailLog).noquote() << "CoordDetailPageState:" << arguments;
  table->setSelectingMode(DataGridStateManager::SelectingMode::none);
  connect(table, &DataGridStateManager::selected, this, [this](int row) {
    qCDebug(detailLog) << "selected row" << row;
    table->clearCurrentCell();
  });
  bloc.add(coord_detail::QueryPoint{id});
}

CoordDetailController::~CoordDetailController() {
  bloc.close();
}

void CoordDetailController::gridLoaded() {
  loaded = true;
  updateRows();
}

void CoordDetailController::updateRows() {
  if (!loaded) return;
  // Rows are replaced as a whole; without the removal each state would append another full set.
  table->removeAllRows();
  table->appendRows(CoordDetailBloc::rowsOf(bloc.state().point));
}

void CoordDetailController::modify() {
  if (!bloc.state().point) return;
  CoordPages::openEdit(deps, bloc.state().point->id);
}

}  // namespace kavo

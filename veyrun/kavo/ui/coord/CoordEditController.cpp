/*
 * Passes the edit page's height text to the edit bloc and starts the save. The text is kept as
 * typed beside the number parsed from it, so the row is not rewritten while the user types.
 */
#include "kavo/ui/coord/CoordEditController.h"

#include "kavo/ui/KavoToast.h"
#include "kavo/ui/coord/CoordCreateBloc.h"
#include "kavo/ui/coord/CoordCreateController.h"
#include "route/Navigator.h"
#include "widgets/overlay/ToastService.h"

namespace kavo {

CoordEditController::CoordEditController(CoordPageDeps given, CoordPoint point, QObject* parent)
    : QObject(parent),
      deps(std::move(given)),
      bloc(deps.projects(), std::move(point),
           // The toast service outlives the page, which has closed by then.
           [toasts = deps.toasts](const QString& text) {
             showToast(toasts(), text, HintLevel::error);
           }),
      shownHeight(bloc.initialHeightText()) {
  bloc.add(coord_edit::Initialize{});
}

CoordEditController::~CoordEditController() {
  bloc.close();
}

QStringList CoordEditController::typeTabs() {
  return CoordCreateController::typeTabs();
}

void CoordEditController::editHeight(const QString& text) {
  shownHeight = text;
  // An emptied row counts as 0.
  bloc.add(coord_edit::AntennaHeightChanged{CoordCreateBloc::numberOf(text)});
  emit heightChanged();
}

void CoordEditController::save() {
  // The save copies the bloc's state before the pop, which can end the page and this controller
  // with it.
  bloc.save();
  deps.navigator.pop();
}

}  // namespace kavo

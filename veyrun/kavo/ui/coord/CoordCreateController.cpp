/*
 * Connects the point creation page to the controller that holds its state. Tab indexes and typed
 * texts go in as events, and each new state comes back synchronously through `onState`, which
 * tells the page to read its properties again. The row texts are kept here exactly as typed,
 * beside the parsed numbers in the state, so unfinished input such as "1." is not rewritten. The
 * first state marked as saved shows the toast and leaves the page.
 */
#include "kavo/ui/coord/CoordCreateController.h"

#include "kavo/common/utils/SExt.h"
#include "kavo/generated/l10n/S.h"
#include "kavo/ui/KavoToast.h"
#include "route/Navigator.h"

namespace kavo {

using namespace coord_create;

// `deps` is initialised before `bloc`, which therefore reads the member and not the moved-from
// argument.
CoordCreateController::CoordCreateController(CoordPageDeps given, QObject* parent)
    : QObject(parent),
      deps(std::move(given)),
      bloc(deps.projects()),
      states(bloc.listenState([this](const CoordCreateState& s) { onState(s); })) {}

CoordCreateController::~CoordCreateController() {
  bloc.close();
}

// An untouched form has an empty name, so the error is present from the start.
QString CoordCreateController::nameError() const {
  return bloc.state().validation() == CoordCreateValidation::noName
             ? l10n::S::current().waringOfEmpty()
             : QString();
}

// The order must match the numeric values of `PointType`, because `chooseType` casts the tab index
// to it and `typeIndex` casts it back. `systemTabs` has the same tie to `CoordinateSystemType`.
QStringList CoordCreateController::typeTabs() {
  QStringList tabs;
  for (auto type :
       {PointType::measuring, PointType::control, PointType::input, PointType::baseStation}) {
    tabs << SExt::nameOf(type);
  }
  return tabs;
}

QStringList CoordCreateController::systemTabs() {
  return {CoordCreateBloc::systemName(CoordinateSystemType::BLH),
          CoordCreateBloc::systemName(CoordinateSystemType::ECEF),
          CoordCreateBloc::systemName(CoordinateSystemType::ENU)};
}

QStringList CoordCreateController::rowLabels() const {
  const l10n::S s = l10n::S::current();
  switch (bloc.state().system) {
    case CoordinateSystemType::ECEF:
      return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    case CoordinateSystemType::ENU:
      return {s.enuOfeName(), s.enuOfnName(), s.enuOfuName()};
    case CoordinateSystemType::BLH:
      break;
  }
  return {s.latitude(), s.longitude(), s.earthHeightM()};
}

QVariantList CoordCreateController::rowBounds() const {
  const QVariantMap free{{QStringLiteral("max"), QVariant()}, {QStringLiteral("min"), QVariant()}};
  if (bloc.state().system != CoordinateSystemType::BLH) return {free, free, free};
  // Every row takes a signed decimal number; only latitude and longitude are bounded.
  return {QVariantMap{{QStringLiteral("max"), 90}, {QStringLiteral("min"), -90}},
          QVariantMap{{QStringLiteral("max"), 180}, {QStringLiteral("min"), -180}}, free};
}

void CoordCreateController::editName(const QString& text) {
  bloc.add(NameChanged{text});
}

void CoordCreateController::chooseType(int index) {
  if (index >= 0 && index <= static_cast<int>(PointType::baseStation)) {
    bloc.add(PointTypeChanged{static_cast<PointType>(index)});
  }
}

void CoordCreateController::chooseSystem(int index) {
  if (index < 0 || index > static_cast<int>(CoordinateSystemType::ENU)) return;
  const auto system = static_cast<CoordinateSystemType>(index);
  // Choosing the present system again must stop here, since the event would zero the numbers
  // already typed.
  if (system == bloc.state().system) return;
  // Cleared before the event, because the page reads the texts again while the event is being
  // handled.
  texts = {};
  bloc.add(CoordinateSystemChanged{system});
  emit stateChanged();
}

void CoordCreateController::editRow(int row, const QString& text) {
  if (row < 0 || row > 2) return;
  texts[static_cast<size_t>(row)] = text;
  const double value = CoordCreateBloc::numberOf(text);
  switch (row) {
    case 0:
      bloc.setCoordParam({.pX = value});
      break;
    case 1:
      bloc.setCoordParam({.pY = value});
      break;
    default:
      bloc.setCoordParam({.pH = value});
      break;
  }
  // Needed when the text changes but its number does not: going from "1" to "1." gives an equal
  // state, which is not delivered, so `onState` would not signal.
  emit stateChanged();
}

void CoordCreateController::save() {
  bloc.add(SavePoint{});
}

void CoordCreateController::onState(const CoordCreateState& state) {
  emit stateChanged();
  if (state.saved && !closed) {
    // Set before the pop because `saved` stays true: a later state, such as one from a name edit
    // while the page is leaving, would otherwise pop a second page.
    closed = true;
    showToast(deps.toasts(), l10n::S::current().saveSuccess());
    deps.navigator.pop();
  }
}

}  // namespace kavo

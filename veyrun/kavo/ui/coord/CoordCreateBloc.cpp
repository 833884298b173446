/*
 * Keeps the state of the point creation form and stores the finished point. Each edit arrives as
 * an event, and its handler emits a changed copy of the state rather than altering it in place. A
 * save runs as a detached coroutine whose result returns as another event, so success and failure
 * pass through the same handler as the edits. The `saving` flag spans that round trip and keeps a
 * second save from starting.
 */
#include "kavo/ui/coord/CoordCreateBloc.h"

#include <QDateTime>
#include <QUuid>

#include "kavo/data/ProjectRepository.h"
#include "kavo/generated/l10n/S.h"
#include "utils/Detached.h"
#include "utils/Overloaded.h"

namespace kavo {

using namespace coord_create;

namespace {

// The point, the life token and the callback are taken by value so that they stay in the
// coroutine's frame across the wait. The repository is a plain pointer and must outlive the write.
// The token is checked only after the wait: the write goes ahead without the controller, but
// `done` captures it and must not run once it has gone.
QCoro::Task<> storeNewPoint(ProjectRepository* projects, CoordPoint point, veyrun::OwnerLife life,
                            std::function<void(bool)> done) {
  const RepoResult<void> stored = co_await projects->addPoint(std::move(point));
  if (life.alive()) done(stored.has_value());
}

}  // namespace

CoordParam CoordParam::copyWith(const Changes& changes) const {
  return {changes.pX.value_or(pX), changes.pY.value_or(pY), changes.pH.value_or(pH)};
}

// An absent change keeps the old value, while a present one overwrites it even when it is false or
// an empty string. So `{.saving = false}` clears that flag and leaves the rest alone.
CoordCreateState CoordCreateState::copyWith(const Changes& changes) const {
  CoordCreateState next = *this;
  if (changes.name) next.name = *changes.name;
  if (changes.system) next.system = *changes.system;
  if (changes.type) next.type = *changes.type;
  if (changes.ecefParam) next.ecefParam = *changes.ecefParam;
  if (changes.enuParam) next.enuParam = *changes.enuParam;
  if (changes.blhParam) next.blhParam = *changes.blhParam;
  if (changes.saved) next.saved = *changes.saved;
  if (changes.saving) next.saving = *changes.saving;
  return next;
}

// Passes zeroed forms explicitly, since empty optionals would keep the old numbers.
CoordCreateState CoordCreateState::cleanParameters() const {
  return copyWith({.ecefParam = CoordParam{}, .enuParam = CoordParam{}, .blhParam = CoordParam{}});
}

// Returns a reference into this state, so it must not be held past the next state change.
const CoordParam& CoordCreateState::currentParam() const {
  switch (system) {
    case CoordinateSystemType::ECEF:
      return ecefParam;
    case CoordinateSystemType::ENU:
      return enuParam;
    case CoordinateSystemType::BLH:
      break;
  }
  return blhParam;
}

CoordCreateBloc::CoordCreateBloc(ProjectRepository& projects)
    : StateController(CoordCreateState{}), projects(projects) {
  // Loads (or makes) the current project before any save.
  (void)projects.currentProject();
}

// The conversion uses the C locale: " 12.5 " gives 12.5, but "1,5" gives 0, as does a lone "-"
// while a negative number is being typed.
double CoordCreateBloc::numberOf(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : 0.0;
}

QString CoordCreateBloc::systemName(CoordinateSystemType system) {
  const l10n::S s = l10n::S::current();
  switch (system) {
    case CoordinateSystemType::ECEF:
      return s.coordinateSystemNameOfECEF();
    case CoordinateSystemType::ENU:
      return s.coordinateSystemNameOfENU();
    case CoordinateSystemType::BLH:
      break;
  }
  return s.coordinateSystemNameOfBLH();
}

// The event replaces the whole form, so the numbers not given are filled in from the present
// state. With 3, 4, 0 in the form, a change of `pY` to 5 sends 3, 5, 0.
void CoordCreateBloc::setCoordParam(const CoordParam::Changes& changes) {
  add(CoordParamChanged{state().currentParam().copyWith(changes)});
}

CoordPoint CoordCreateBloc::pointOf(const CoordCreateState& state, const QString& id,
                                    const QDateTime& now) {
  CoordPoint point;
  point.id = id;
  point.name = state.name;
  point.type = nameOf(state.type);
  point.originalCoordSystem = nameOf(state.system);
  point.createdAt = now;
  point.updatedAt = now;
  point.enu = EnuCoord{state.enuParam.pX, state.enuParam.pY, state.enuParam.pH};
  point.blh = BlhCoord{state.blhParam.pX, state.blhParam.pY, state.blhParam.pH};
  point.ecef = EcefCoord{state.ecefParam.pX, state.ecefParam.pY, state.ecefParam.pH};
  return point;
}

void CoordCreateBloc::onEvent(const CoordCreateEvent& event) {
  std::visit(
      veyrun::Overloaded{
          [this](const NameChanged& e) { emitState(state().copyWith({.name = e.name})); },
          [this](const PointTypeChanged& e) { emitState(state().copyWith({.type = e.type})); },
          [this](const CoordinateSystemChanged& e) {
            // The switch and the clearing go out as one state, so listeners never see the new
            // system with numbers typed for the old one.
            emitState(state().copyWith({.system = e.system}).cleanParameters());
          },
          [this](const CoordParamChanged& e) {
            // The numbers go to the form of the system chosen now, the same one that
            // `currentParam` reads.
            switch (state().system) {
              case CoordinateSystemType::BLH:
                emitState(state().copyWith({.blhParam = e.param}));
                break;
              case CoordinateSystemType::ECEF:
                emitState(state().copyWith({.ecefParam = e.param}));
                break;
              case CoordinateSystemType::ENU:
                emitState(state().copyWith({.enuParam = e.param}));
                break;
            }
          },
          [this](const SavePoint&) { startSave(); },
          [this](const SaveComplete&) {
            emitState(state().copyWith({.saved = true, .saving = false}));
          },
          [this](const SaveFailed&) { emitState(state().copyWith({.saving = false})); },
      },
      event);
}

void CoordCreateBloc::startSave() {
  if (state().saving || state().validation() != CoordCreateValidation::none) return;
  // Set before the coroutine starts, so a further save event is turned away by the check above.
  // Listeners hear of it synchronously, before the write begins.
  emitState(state().copyWith({.saving = true}));
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // The forms not typed in are zero here; the repository replaces them or leaves them out.
  veyrun::detach(storeNewPoint(&projects, pointOf(state(), id, QDateTime::currentDateTime()),
                               life(), [this](bool stored) {
                                 // Reached only while the controller is alive, because
                                 // `storeNewPoint` checks the token before calling.
                                 if (stored) {
                                   add(SaveComplete{});
                                 } else {
                                   add(SaveFailed{});
                                 }
                               }));
}

}  // namespace kavo

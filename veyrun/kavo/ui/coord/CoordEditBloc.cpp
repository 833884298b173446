/*
 * Holds the antenna height typed on the edit page and saves it together with the position it
 * implies. The bloc's save copies the point, the height and the failure callback into a detached
 * task, so the task does not refer to the bloc. PointHeightEdit::run then reads the point again,
 * shifts the form named by its original system, has the repository compute the other two from it,
 * and writes once at the end.
 */
#include "kavo/ui/coord/CoordEditBloc.h"

#include <cmath>
#include <numbers>

#include <QLoggingCategory>

#include "kavo/data/CoordinateTransformation.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/generated/l10n/S.h"
#include "utils/Detached.h"
#include "utils/NumberText.h"
#include "utils/Overloaded.h"

namespace kavo {

namespace {

Q_LOGGING_CATEGORY(coordEditLog, "kavo.coord.edit")

int typeIndexOf(const QString& type) {
  const auto found = pointTypeFromName(type);
  // A name that is no known type falls back to index 0.
  return found ? static_cast<int>(*found) : 0;
}

using Numbers = std::optional<std::array<double, 3>>;

std::optional<EnuCoord> enuFrom(const Numbers& n) {
  // The service answers a plane point north first.
  if (!n) return std::nullopt;
  // The first two numbers swap places: an answer of {500, 300, 10} is stored as {300, 500, 10}.
  return EnuCoord{(*n)[1], (*n)[0], (*n)[2]};
}
std::optional<BlhCoord> blhFrom(const Numbers& n) {
  if (!n) return std::nullopt;
  return BlhCoord{(*n)[0], (*n)[1], (*n)[2]};
}
std::optional<EcefCoord> ecefFrom(const Numbers& n) {
  if (!n) return std::nullopt;
  return EcefCoord{(*n)[0], (*n)[1], (*n)[2]};
}

}  // namespace

CoordEditState CoordEditState::copyWith(std::optional<double> height) const {
  CoordEditState next = *this;
  // An absent height keeps the one already held, so this can set or replace a height but not clear
  // it.
  if (height) next.antennaHeight = height;
  return next;
}

// The shift is `d` times the unit normal, whose parts are cos(b)cos(l), cos(b)sin(l) and sin(b).
// Apart from rounding, b = 0, l = 90 and d = 2 add 2 to y alone, and b = 90 adds `d` to z alone.
EcefCoord PointHeightEdit::alongNormal(const EcefCoord& at, double b, double l, double d) {
  const double phi = b * std::numbers::pi / 180.0;
  const double lambda = l * std::numbers::pi / 180.0;
  EcefCoord moved = at;
  moved.x += d * std::cos(phi) * std::cos(lambda);
  moved.y += d * std::cos(phi) * std::sin(lambda);
  moved.z += d * std::sin(phi);
  return moved;
}

QCoro::Task<bool> PointHeightEdit::run(ProjectRepository* projects, CoordPoint point,
                                       std::optional<double> height,
                                       std::function<void(QString)> failed) {
  // The log gets the cause, the callback just the general failure text. The false result lets each
  // failing step end the run in one statement.
  const auto fail = [&](const QString& why) {
    qCWarning(coordEditLog).noquote() << "the height edit changed nothing:" << why;
    if (failed) failed(l10n::S::current().commandFailure());
    return false;
  };
  // Only the id of the passed point is used; the values come from the store, which may have
  // changed since the page opened.
  auto found = projects->findPoint(point.id);
  if (!found) co_return fail(found.error().detail);
  if (!*found) co_return fail(QStringLiteral("the point is gone"));
  CoordPoint next = **found;
  // Old height minus new, so a taller antenna lowers the point: stored 1.5 and new 2.0 give -0.5.
  // An absent height counts as 0 on either side.
  const double difference = next.deviceHeight.value_or(0.0) - height.value_or(0.0);
  const bool moved = std::abs(difference) > 0;
  // With no difference the field stays as it was, so an absent height does not become a stored 0.
  if (moved) next.deviceHeight = height.value_or(0.0);

  const auto base = coordinateSystemTypeFromString(next.originalCoordSystem);
  if (!base) {
    // No original form to move; only the height is written.
    if (!moved) co_return true;
    auto written = projects->updatePointPosition(next);
    if (!written) co_return fail(written.error().detail);
    co_return true;
  }
  switch (*base) {
    case CoordinateSystemType::BLH: {
      if (!next.blh) co_return fail(QStringLiteral("no BLH form"));
      next.blh->h += difference;
      // The line is built after the shift, so both transforms start from the corrected position.
      const QString line = CoordinateTransformation::pointsLine(*next.blh);
      const Numbers enu = co_await projects->transform(line, CoordForm::blh, CoordForm::enu);
      const Numbers ecef = co_await projects->transform(line, CoordForm::blh, CoordForm::ecef);
      // The answers replace the old forms even when empty. A failed transform is then caught by
      // the check after the switch, instead of leaving an old form beside the shifted one.
      next.enu = enuFrom(enu);
      next.ecef = ecefFrom(ecef);
      break;
    }
    case CoordinateSystemType::ENU: {
      if (!next.enu) co_return fail(QStringLiteral("no ENU form"));
      next.enu->u += difference;
      const QString line = CoordinateTransformation::pointsLine(*next.enu);
      const Numbers ecef = co_await projects->transform(line, CoordForm::enu, CoordForm::ecef);
      const Numbers blh = co_await projects->transform(line, CoordForm::enu, CoordForm::blh);
      next.ecef = ecefFrom(ecef);
      next.blh = blhFrom(blh);
      break;
    }
    case CoordinateSystemType::ECEF: {
      if (!next.ecef) co_return fail(QStringLiteral("no ECEF form"));
      // The vertical of the point is its ellipsoid normal, taken at the unshifted position.
      const Numbers where = co_await projects->transform(
          CoordinateTransformation::pointsLine(*next.ecef), CoordForm::ecef, CoordForm::blh);
      if (!where) co_return fail(QStringLiteral("no geodetic position for the normal"));
      const auto row = next.ecef->row;
      next.ecef = alongNormal(*next.ecef, (*where)[0], (*where)[1], difference);
      next.ecef->row = row;
      const QString line = CoordinateTransformation::pointsLine(*next.ecef);
      const Numbers enu = co_await projects->transform(line, CoordForm::ecef, CoordForm::enu);
      const Numbers blh = co_await projects->transform(line, CoordForm::ecef, CoordForm::blh);
      next.enu = enuFrom(enu);
      next.blh = blhFrom(blh);
      break;
    }
  }
  // The shifted form is set in each case, so an empty one here comes from a failed transform.
  // Nothing has been written yet, and the stored point stays whole.
  if (!next.blh || !next.enu || !next.ecef) {
    co_return fail(QStringLiteral("the transformation service gave no answer"));
  }
  auto written = projects->updatePointPosition(next);
  if (!written) co_return fail(written.error().detail);
  co_return true;
}

// The base is built first, so the name and type are read before the point is moved into `edited`.
CoordEditBloc::CoordEditBloc(ProjectRepository& projects, CoordPoint point, FailureSink failed)
    : StateController(CoordEditState{point.name, std::nullopt, typeIndexOf(point.type)}),
      projects(projects),
      edited(std::move(point)),
      failed(std::move(failed)) {}

QString CoordEditBloc::initialHeightText() const {
  return veyrun::numberText(edited.deviceHeight.value_or(0.0));
}

void CoordEditBloc::onEvent(const CoordEditEvent& event) {
  std::visit(veyrun::Overloaded{
                 [this](const coord_edit::Initialize&) {
                   // Without a stored height the state holds none, which the save counts as 0.
                   if (edited.deviceHeight) emitState(state().copyWith(edited.deviceHeight));
                 },
                 [this](const coord_edit::AntennaHeightChanged& e) {
                   emitState(state().copyWith(e.height));
                 },
             },
             event);
}

// The lambda takes arguments instead of captures: a coroutine keeps its parameters in its own
// frame, while captures would go with the temporary lambda. The repository is passed as a bare
// pointer and must outlive the task.
void CoordEditBloc::save() {
  // A copy of everything the save needs: it runs on after the page has gone.
  veyrun::detach([](ProjectRepository* projects, CoordPoint point, std::optional<double> height,
                    FailureSink failed) -> QCoro::Task<> {
    (void)co_await PointHeightEdit::run(projects, std::move(point), height, std::move(failed));
  }(&projects, edited, state().antennaHeight, failed));
}

}  // namespace kavo

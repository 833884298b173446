/*
 * Follows one stored point and turns it into the rows of a two-column table. A QueryPoint event
 * reads the point, opens a watch on it and posts the value as PointInfoChanged. Later watch events
 * read the point again and post the same event, empty after a deletion, so the first read and
 * later changes reach the state by one path. The static functions need no instance: they take the
 * id out of the route's arguments and build the columns and rows.
 */
#include "kavo/ui/coord/CoordDetailBloc.h"

#include <QJSValue>

#include "kavo/data/ProjectRepository.h"
#include "kavo/generated/l10n/S.h"
#include "kavo/ui/coord/CoordPointText.h"
#include "utils/Overloaded.h"

namespace kavo {

namespace {

QVariantMap detailRow(const QString& title, const QString& content) {
  return {{QStringLiteral("title"), title}, {QStringLiteral("content"), content}};
}

// Takes one number out of an optional form of the point: `form` picks the form, `get` the field. A
// missing point and a missing form both give "--", so `get` runs on a form that exists.
template <class Form, class Get>
QString formValue(const std::optional<CoordPoint>& point,
                  const std::optional<Form> CoordPoint::*form, Get get) {
  if (!point || !((*point).*form)) return CoordPointText::missing();
  return CoordPointText::value(get(*((*point).*form)));
}

}  // namespace

CoordDetailBloc::CoordDetailBloc(ProjectRepository& projects, QString pointId)
    : StateController(CoordDetailState{}), projects(projects), pointId(std::move(pointId)) {}

CoordDetailBloc::~CoordDetailBloc() {
  // While this destructor runs, a virtual call still reaches this class's onClose; from the base
  // destructor it no longer would.
  close();
}

QString CoordDetailBloc::pointIdOf(const QVariant& arguments) {
  // A map from C++ or a script object from QML.
  const QVariant plain =
      arguments.canConvert<QJSValue>() && arguments.typeId() == qMetaTypeId<QJSValue>()
          ? arguments.value<QJSValue>().toVariant()
          : arguments;
  // An argument that is not a map converts to an empty one, and the lookup then gives an invalid
  // variant.
  const QVariant id = plain.toMap().value(QStringLiteral("pointId"));
  // Text alone counts: a number 7 under "pointId" gives an empty id, not "7".
  return id.typeId() == QMetaType::QString ? id.toString() : QString();
}

std::vector<DataGridColumn> CoordDetailBloc::columns() {
  const l10n::S s = l10n::S::current();
  // The field names are the keys that detailRow writes, so the two must be changed together.
  return {{.field = QStringLiteral("title"), .title = s.title(), .width = 40},
          {.field = QStringLiteral("content"), .title = s.content(), .width = 60}};
}

QList<QVariantMap> CoordDetailBloc::rowsOf(const std::optional<CoordPoint>& point) {
  const l10n::S s = l10n::S::current();
  QString height = CoordPointText::missing();
  if (point) {
    // An unknown height type has no phase-centre height to show.
    auto phase = CoordPointExt::phaseCenterHeight(*point);
    if (phase) height = CoordPointText::value(*phase);
  }
  // Without a point the name and type are empty and the other rows show "--", so the table keeps
  // its length and order.
  return {
      detailRow(s.pointName(), point ? point->name : QString()),
      detailRow(s.pointType(), point ? CoordPointText::typeName(point->type) : QString()),
      detailRow(s.latitude(),
                formValue(point, &CoordPoint::blh, [](const BlhCoord& f) { return f.b; })),
      detailRow(s.longitude(),
                formValue(point, &CoordPoint::blh, [](const BlhCoord& f) { return f.l; })),
      detailRow(s.earthHeightM(),
                formValue(point, &CoordPoint::blh, [](const BlhCoord& f) { return f.h; })),
      detailRow(s.enuOfnName(),
                formValue(point, &CoordPoint::enu, [](const EnuCoord& f) { return f.n; })),
      detailRow(s.enuOfeName(),
                formValue(point, &CoordPoint::enu, [](const EnuCoord& f) { return f.e; })),
      detailRow(s.heightM(),
                formValue(point, &CoordPoint::enu, [](const EnuCoord& f) { return f.u; })),
      detailRow(QStringLiteral("X"),
                formValue(point, &CoordPoint::ecef, [](const EcefCoord& f) { return f.x; })),
      detailRow(QStringLiteral("Y"),
                formValue(point, &CoordPoint::ecef, [](const EcefCoord& f) { return f.y; })),
      detailRow(QStringLiteral("Z"),
                formValue(point, &CoordPoint::ecef, [](const EcefCoord& f) { return f.z; })),
      detailRow(s.titleOfSolveSatellites(),
                CoordPointText::count(point ? point->solSatellite : std::nullopt)),
      detailRow(s.titleOfPhraseCenterHeight(), height),
  };
}

void CoordDetailBloc::onEvent(const CoordDetailEvent& event) {
  std::visit(
      veyrun::Overloaded{
          [this](const coord_detail::QueryPoint& e) {
            // The id reaches the store only as a bound key.
            (void)e;
            auto found = projects.findPoint(pointId);
            // A failed read and an absent point both end here, with no watch opened and no state
            // emitted.
            if (!found || !*found) return;
            pointSubscription = projects.pointChanges(pointId);
            // Without a watch the value already read is still posted; only later changes go
            // unseen.
            if (pointSubscription) {
              // The watch is also the connection's context, so destroying it ends the calls that
              // use `this`.
              QObject::connect(pointSubscription.get(), &veyrun::StoreWatch::fired,
                               pointSubscription.get(),
                               [this](const veyrun::WatchEvent& w) { onPointChanged(w); });
            }
            add(coord_detail::PointInfoChanged{**found});
          },
          [this](const coord_detail::PointInfoChanged& e) { emitState(state().copyWith(e.point)); },
      },
      event);
}

void CoordDetailBloc::onPointChanged(const veyrun::WatchEvent& event) {
  if (event.deleted) {
    add(coord_detail::PointInfoChanged{std::nullopt});
    return;
  }
  // A failed read posts nothing and leaves the last state standing. A read that works but finds no
  // point posts an empty one, as a deletion does.
  auto found = projects.findPoint(pointId);
  if (found) add(coord_detail::PointInfoChanged{*found});
}

void CoordDetailBloc::onClose() {
  pointSubscription.reset();
}

}  // namespace kavo

/*
 * Keeps the coordinate system under edit and turns each event into a new state for the listeners.
 * The first event either follows the project builder's status, when there is no id, or reads the
 * stored system with that id. Parameter events replace one group of the state, while a system
 * taken from a file replaces all six groups at once and advances the generation. Saving checks the
 * parameters, has the builder create a project from them and makes that project current. The
 * created status does not come from the save itself but through the builder's status signal.
 */
#include "kavo/ui/coord/system/CoordSystemBloc.h"

#include <cmath>

#include <QLoggingCategory>

#include "kavo/generated/l10n/S.h"
#include "utils/Detached.h"
#include "utils/Overloaded.h"
#include "utils/location/LocationController.h"
#include "utils/location/LocationPlatform.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(coordSystemLog, "veyrun.kavo.coord.system")

using namespace std::chrono_literals;

// Only a customized ellipsoid is checked here, because its numbers can be typed in; the other
// types pass.
bool badEllipsoid(const Ellipsoid& e) {
  return e.type == EllipsoidType::customized && (e.a <= 0 || e.fOfReciprocal <= 0);
}

}  // namespace

// An unset optional keeps the present value, so a caller names only what changes; a set one
// replaces it even when the values are equal.
CoordSystemState CoordSystemState::copyWith(const Changes& changes) const {
  CoordSystemState next = *this;
  if (changes.name) next.name = *changes.name;
  if (changes.status) next.status = *changes.status;
  if (changes.srcEllipsoid) next.srcEllipsoid = *changes.srcEllipsoid;
  if (changes.targetEllipsoid) next.targetEllipsoid = *changes.targetEllipsoid;
  if (changes.projection) next.projection = *changes.projection;
  if (changes.datumModel) next.datumModel = *changes.datumModel;
  if (changes.xyFitting) next.xyFitting = *changes.xyFitting;
  if (changes.heightFitting) next.heightFitting = *changes.heightFitting;
  if (changes.generation) next.generation = *changes.generation;
  return next;
}

CoordinateSystemConfig CoordSystemState::config() const {
  return CoordinateSystemConfig{.srcEllipsoid = srcEllipsoid,
                                .targetEllipsoid = targetEllipsoid,
                                .projection = projection,
                                .datumModel = datumModel,
                                .xyFitting = xyFitting,
                                .heightFitting = heightFitting};
}

// Name and status stay as they are, which lets another project's parameters be applied without
// taking over its name. The generation moves even if the six groups are equal to the old ones, so
// the result differs from the present state in any case.
CoordSystemState CoordSystemState::withSystem(const CoordinateSystemConfig& config) const {
  return copyWith({.srcEllipsoid = config.srcEllipsoid,
                   .targetEllipsoid = config.targetEllipsoid,
                   .projection = config.projection,
                   .datumModel = config.datumModel,
                   .xyFitting = config.xyFitting,
                   .heightFitting = config.heightFitting,
                   .generation = generation + 1});
}

CoordSystemBloc::CoordSystemBloc(CoordSystemDeps deps, std::optional<QString> coordSystemId)
    : StateController(CoordSystemState{}), deps(std::move(deps)), id(std::move(coordSystemId)) {}

CoordSystemBloc::~CoordSystemBloc() {
  close();
}

// The connections go before the shared pointer is released, since this may not be the last owner
// of the status object and its signals could otherwise still arrive.
void CoordSystemBloc::onClose() {
  QObject::disconnect(statusConnection);
  QObject::disconnect(closedConnection);
  builderStatus.reset();
}

veyrun::Result<double, MeridianCode> CoordSystemBloc::calculatingTheCentralMeridian(
    ProjectionType type, double longitude) {
  switch (type) {
    // The nearest multiple of 3: longitude 116.4 gives 38.8, rounded to 39, so 117. Longitude
    // 118.5 gives 39.5, rounded to 40, so 120.
    case ProjectionType::gauss3:
      // std::round takes halves away from zero.
      return 3 * std::round(longitude / 3);
    case ProjectionType::gauss6:
      // Zone number first, then the middle of that zone: 116.4 / 6 is 19.4, floor 19, zone 20, and
      // 6 * 20 - 3 is 117. A longitude on a zone edge belongs to the zone east of it, so 120 gives
      // 123.
      return 6 * (std::floor(longitude / 6) + 1) - 3;
    case ProjectionType::utm:
      // UTM zones are counted from 180 degrees west, hence 31 and the final 180: 116.4 gives zone
      // 19 + 31 = 50 and 300 - 3 - 180 = 117. West of Greenwich floor rounds down, so -75 gives
      // -13 + 31 = 18 and 108 - 183 = -75.
      return 6 * (std::floor(longitude / 6) + 31) - 3 - 180;
    case ProjectionType::gauss:
      break;
  }
  return veyrun::failure(MeridianCode::notImplemented, QStringLiteral("未实现"));
}

bool CoordSystemBloc::isDegenerate(const CoordinateSystemConfig& config) {
  if (badEllipsoid(config.srcEllipsoid) || badEllipsoid(config.targetEllipsoid)) return true;
  // Written as a negated comparison so that NaN is refused along with zero and negative scales.
  if (!(config.projection.scale > 0)) return true;
  if (config.xyFitting.type != XyFittingType::none) {
    // The parameter is a variant: get_if gives null when it holds something other than four
    // parameters, and then there is no k to check.
    const auto* four = std::get_if<FourParameter>(&config.xyFitting.parameter);
    if (four && !(four->k > 0)) return true;
  }
  return false;
}

void CoordSystemBloc::onEvent(const CoordSystemEvent& event) {
  // The visitor has to accept each alternative of CoordSystemEvent, so a new event type needs a
  // handler here before the code compiles.
  std::visit(veyrun::Overloaded{
                 [this](const InitialData&) { initialise(); },
                 [this](const CreateProjectStatusChanged& e) {
                   emitState(state().copyWith({.status = e.status}));
                 },
                 [this](const SourceEllipsoidChanged& e) {
                   emitState(state().copyWith({.srcEllipsoid = e.ellipsoid}));
                 },
                 [this](const TargetEllipsoidChanged& e) {
                   emitState(state().copyWith({.targetEllipsoid = e.ellipsoid}));
                 },
                 [this](const ProjectionChanged& e) { changeProjection(e.projection); },
                 [this](const ModelParameterChanged& e) {
                   emitState(state().copyWith({.datumModel = e.datumModel}));
                 },
                 [this](const XyFittingChanged& e) {
                   emitState(state().copyWith({.xyFitting = e.xyFitting}));
                 },
                 [this](const HeightFittingChanged& e) {
                   emitState(state().copyWith({.heightFitting = e.heightFitting}));
                 },
                 [this](const ApplyOtherProjectCoordSystem& e) { applyOther(e.project); },
                 [this](const AutoCentralMeridian&) { veyrun::detach(locate()); },
                 [this](const Save&) { save(); },
             },
             event);
}

void CoordSystemBloc::initialise() {
  // Create mode: the name and the status come from the project builder, and the parameters keep
  // the defaults of CoordSystemState.
  if (!id || id->isEmpty()) {
    qCDebug(coordSystemLog).noquote() << "coordinateSystem:" << id.value_or(QString());
    ProjectBuilder& builder = deps.projects.projectBuilder();
    builderStatus = builder.status();
    statusConnection = QObject::connect(
        builderStatus.get(), &BuilderStatus::status, builderStatus.get(),
        bound([this](CreateProjectStatus status) { add(CreateProjectStatusChanged{status}); }));
    // A closed stream sends nothing more: the queued first status must not follow `created`.
    closedConnection =
        QObject::connect(builderStatus.get(), &BuilderStatus::closed, builderStatus.get(),
                         bound([this] { QObject::disconnect(statusConnection); }));
    const CoordinateSystem system = builder.coordinateSystem();
    qCDebug(coordSystemLog).noquote() << system.name;
    emitState(state().copyWith({.name = CoordinateSystemName::dirty(system.name)}));
    return;
  }
  auto system = deps.systems.coordinateSystemById(*id);
  if (!system) {
    qCWarning(coordSystemLog).noquote()
        << "the coordinate system" << *id << "cannot be shown:" << system.error().detail;
    return;
  }
  auto config = loadSystem(*system);
  if (!config) {
    qCWarning(coordSystemLog).noquote() << "the coordinate system" << *id << "at" << system->path
                                        << "cannot be read:" << config.error().detail;
    return;
  }
  // Parameters and name go out in one state, so listeners do not see the new system under the old
  // name. The failures above return before this point and leave the state untouched.
  emitState(
      state().withSystem(*config).copyWith({.name = CoordinateSystemName::dirty(system->name)}));
}

RepoResult<CoordinateSystemConfig> CoordSystemBloc::loadSystem(const CoordinateSystem& system) {
  return CoordinateSystemRepository::loadCoordinateSystemConfig(system.path);
}

void CoordSystemBloc::changeProjection(const Projection& projection) {
  Projection next = projection;
  // Only a change of type resets the scale; with the same type the projection passes unchanged, so
  // a scale the user typed survives. Going from gauss3 to utm sets 0.9996 and plane height 0, and
  // going back sets 1.0 but leaves the height alone.
  if (projection.type != state().projection.type) {
    next = projection.type == ProjectionType::utm
               ? projection.copyWith({.projectionPlaneHeightM = 0.0, .scale = 0.9996})
               : projection.copyWith({.scale = 1.0});
  }
  emitState(state().copyWith({.projection = next}));
}

void CoordSystemBloc::applyOther(const RtkProject& project) {
  if (!project.coordinateSystem) {
    qCWarning(coordSystemLog).noquote()
        << "the project" << project.projectId << "has no coordinate system to apply";
    return;
  }
  auto config = loadSystem(*project.coordinateSystem);
  if (!config) {
    qCWarning(coordSystemLog).noquote()
        << "the coordinate system of project" << project.projectId << "at"
        << project.coordinateSystem->path << "cannot be read:" << config.error().detail;
    return;
  }
  // The name under edit is kept; only the parameters and the generation change.
  emitState(state().withSystem(*config));
}

// Works through service, permission and position in that order, and each failure ends it with a
// toast and the projection unchanged. The last known position is preferred, whatever its age; a
// fresh one is requested with a 3 second limit only when there is none.
veyrun::OwnedTask<> CoordSystemBloc::locate() {
  auto& location = deps.location;
  auto& platform = deps.locationPlatform;
  const auto toast = deps.toast;
  const bool enabled = co_await location.getServiceEnabled();
  if (!enabled) {
    toast(l10n::S::current().commandFailure());
    co_return;
  }
  const veyrun::LocationPermission permission = co_await platform.permission();
  if (permission == veyrun::LocationPermission::denied ||
      permission == veyrun::LocationPermission::deniedForever) {
    toast(l10n::S::current().permissionDenied());
    co_return;
  }
  std::optional<veyrun::LocationPosition> position = location.getLocalLastPosition();
  if (!position) {
    auto current = co_await location.getCurrentPosition(3s);
    if (!current) {
      toast(current.error().detail);
      co_return;
    }
    position = *current;
  }
  // The state is read after the waits, so a projection type chosen in the meantime is the one
  // used.
  const auto meridian = calculatingTheCentralMeridian(state().projection.type, position->longitude);
  if (!meridian) {
    toast(meridian.error().detail);
    co_return;
  }
  // The value goes out twice: to the autoCentralMeridian listeners, who can show it in their
  // field, and into the state, which is what save() writes.
  meridians.add(*meridian);
  changeProjection(state().projection.copyWith({.centralMeridian = *meridian}));
}

void CoordSystemBloc::save() {
  // One project per editor: a save in progress or done takes no second tap.
  if (saving || state().status == CreateProjectStatus::created) return;
  const CoordinateSystemConfig config = state().config();
  if (isDegenerate(config)) {
    deps.toast(l10n::S::current().warningOfParameterError());
    return;
  }
  saving = true;
  // Creating the project can run listeners that end this object's life, so the guard is taken
  // first and no member is touched afterwards until it has been asked.
  const veyrun::OwnerLife alive = life();
  auto created = deps.projects.projectBuilder().create(config);
  if (!alive.alive()) return;
  // Cleared so that a failed creation can be tried again; success sets it once more below.
  saving = false;
  if (!created) {
    qCWarning(coordSystemLog).noquote()
        << "the project could not be created:" << created.error().detail;
    return;
  }
  saving = true;  // done: the editor makes no further project
  // A failure here is only logged: the project exists already, and saving stays true so that a
  // second tap does not create another.
  if (auto applied = deps.projects.applyProject(*created); !applied) {
    qCWarning(coordSystemLog).noquote() << "the new project" << created->projectId
                                        << "could not be made current:" << applied.error().detail;
  }
}

}  // namespace kavo

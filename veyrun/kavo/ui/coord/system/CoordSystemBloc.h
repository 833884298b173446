#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kavo/common/utils/InputFormatters.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/data/models/coord/CoordinateSystemConfig.h"
#include "kavo/ui/common/StateController.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"
#include "utils/Result.h"

namespace veyrun {
class LocationController;
class LocationPlatform;
}  // namespace veyrun

namespace kavo {

// The one copy of the coordinate system under edit.
struct CoordSystemState {
  CoordinateSystemName name = CoordinateSystemName::pure();
  CreateProjectStatus status = CreateProjectStatus::unknown;
  Ellipsoid srcEllipsoid = Ellipsoid::ofType(EllipsoidType::cgcs2000);
  Ellipsoid targetEllipsoid = Ellipsoid::ofType(EllipsoidType::cgcs2000);
  Projection projection;
  DatumModel datumModel;
  XyFitting xyFitting;
  HeightFitting heightFitting;
  // Grows each time a whole system replaces the parameters (a file read, another project's
  // system applied): the pages then make their fields anew from the state, so what is shown
  // is what Save writes.
  int generation = 0;

  struct Changes {
    std::optional<CoordinateSystemName> name = {};
    std::optional<CreateProjectStatus> status = {};
    std::optional<Ellipsoid> srcEllipsoid = {};
    std::optional<Ellipsoid> targetEllipsoid = {};
    std::optional<Projection> projection = {};
    std::optional<DatumModel> datumModel = {};
    std::optional<XyFitting> xyFitting = {};
    std::optional<HeightFitting> heightFitting = {};
    std::optional<int> generation = {};
  };
  [[nodiscard]] CoordSystemState copyWith(const Changes& changes) const;
  [[nodiscard]] CoordinateSystemConfig config() const;
  // The six groups of a system, with the generation advanced.
  [[nodiscard]] CoordSystemState withSystem(const CoordinateSystemConfig& config) const;
  bool operator==(const CoordSystemState&) const = default;
};

struct InitialData {};
struct CreateProjectStatusChanged {
  CreateProjectStatus status = CreateProjectStatus::unknown;
};
struct SourceEllipsoidChanged {
  Ellipsoid ellipsoid;
};
struct TargetEllipsoidChanged {
  Ellipsoid ellipsoid;
};
struct ProjectionChanged {
  Projection projection;
};
struct ModelParameterChanged {
  DatumModel datumModel;
};
struct XyFittingChanged {
  XyFitting xyFitting;
};
struct HeightFittingChanged {
  HeightFitting heightFitting;
};
struct ApplyOtherProjectCoordSystem {
  RtkProject project;
};
struct AutoCentralMeridian {};
struct Save {};
using CoordSystemEvent =
    std::variant<InitialData, CreateProjectStatusChanged, SourceEllipsoidChanged,
                 TargetEllipsoidChanged, ProjectionChanged, ModelParameterChanged, XyFittingChanged,
                 HeightFittingChanged, ApplyOtherProjectCoordSystem, AutoCentralMeridian, Save>;

enum class MeridianCode { notImplemented };

struct CoordSystemDeps {
  ProjectRepository& projects;
  CoordinateSystemRepository& systems;
  veyrun::LocationController& location;
  // Asked for the permission: denied for now and for good are told apart there.
  veyrun::LocationPlatform& locationPlatform;
  // Shows a toast with the text.
  std::function<void(const QString&)> toast;
};

// The coordinate-system editor's controller: the system under edit, its file read in view
// mode, another project's system applied, the central meridian from the machine's position,
// and the save that creates the project. UI thread only.
class CoordSystemBloc final : public StateController<CoordSystemState, CoordSystemEvent> {
 public:
  // An absent or empty id is create mode.
  CoordSystemBloc(CoordSystemDeps deps, std::optional<QString> coordSystemId);
  ~CoordSystemBloc() override;

  // Each worked-out central meridian in decimal degrees, on a later turn.
  [[nodiscard]] veyrun::Broadcast<double>& autoCentralMeridian() { return meridians; }

  // The central meridian in decimal degrees for a longitude (east positive); fails with
  // "未实现" for `gauss`.
  [[nodiscard]] static veyrun::Result<double, MeridianCode> calculatingTheCentralMeridian(
      ProjectionType type, double longitude);
  // A system Save refuses: an ellipsoid or scale that makes every transformation fail.
  [[nodiscard]] static bool isDegenerate(const CoordinateSystemConfig& config);
  [[nodiscard]] bool isSaving() const { return saving; }

 protected:
  void onEvent(const CoordSystemEvent& event) override;
  void onClose() override;

 private:
  void initialise();
  void changeProjection(const Projection& projection);
  void applyOther(const RtkProject& project);
  veyrun::OwnedTask<> locate();
  void save();
  [[nodiscard]] RepoResult<CoordinateSystemConfig> loadSystem(const CoordinateSystem& system);

  CoordSystemDeps deps;
  std::optional<QString> id;
  veyrun::Broadcast<double> meridians;
  std::shared_ptr<BuilderStatus> builderStatus;
  QMetaObject::Connection statusConnection;
  QMetaObject::Connection closedConnection;
  bool saving = false;
};

}  // namespace kavo

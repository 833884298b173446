#pragma once

#include <variant>

#include <QString>

#include "kavo/data/Schemas.h"
#include "kavo/data/models/coord/CoordinateSystemConfig.h"
#include "kavo/ui/common/StateController.h"

namespace kavo {

class ProjectRepository;

// The three numbers of one coordinate form while it is typed in.
struct CoordParam {
  double pX = 0, pY = 0, pH = 0;
  struct Changes {
    std::optional<double> pX = {}, pY = {}, pH = {};
  };
  [[nodiscard]] CoordParam copyWith(const Changes& changes) const;
  bool operator==(const CoordParam&) const = default;
};

enum class CoordCreateValidation { none, noName };

struct CoordCreateState {
  QString name;
  CoordinateSystemType system = CoordinateSystemType::BLH;
  PointType type = PointType::input;
  CoordParam ecefParam, enuParam, blhParam;
  bool saved = false;
  // A save is on its way; a second press is ignored until it ends.
  bool saving = false;

  struct Changes {
    std::optional<QString> name = {};
    std::optional<CoordinateSystemType> system = {};
    std::optional<PointType> type = {};
    std::optional<CoordParam> ecefParam = {}, enuParam = {}, blhParam = {};
    std::optional<bool> saved = {};
    std::optional<bool> saving = {};
  };
  [[nodiscard]] CoordCreateState copyWith(const Changes& changes) const;
  [[nodiscard]] CoordCreateState cleanParameters() const;
  [[nodiscard]] CoordCreateValidation validation() const {
    return name.isEmpty() ? CoordCreateValidation::noName : CoordCreateValidation::none;
  }
  [[nodiscard]] const CoordParam& currentParam() const;
  bool operator==(const CoordCreateState&) const = default;
};

namespace coord_create {
struct NameChanged {
  QString name;
};
struct PointTypeChanged {
  PointType type = PointType::input;
};
struct CoordinateSystemChanged {
  CoordinateSystemType system = CoordinateSystemType::BLH;
};
struct CoordParamChanged {
  CoordParam param;
};
struct SavePoint {};
struct SaveComplete {};
// The store refused the point: the page stays, without a message.
struct SaveFailed {};
}  // namespace coord_create
using CoordCreateEvent =
    std::variant<coord_create::NameChanged, coord_create::PointTypeChanged,
                 coord_create::CoordinateSystemChanged, coord_create::CoordParamChanged,
                 coord_create::SavePoint, coord_create::SaveComplete, coord_create::SaveFailed>;

// The point creation page's controller. The save outlives the controller: a point whose
// save was started is stored even when the page has gone. UI thread only.
class CoordCreateBloc final : public StateController<CoordCreateState, CoordCreateEvent> {
 public:
  explicit CoordCreateBloc(ProjectRepository& projects);

  // Adds `CoordParamChanged` with the present form's numbers, the given ones replaced.
  void setCoordParam(const CoordParam::Changes& changes);
  // A row's text as a number: empty or unreadable text is 0.
  [[nodiscard]] static double numberOf(const QString& text);
  // The stored point the state makes, with the given id and time.
  [[nodiscard]] static CoordPoint pointOf(const CoordCreateState& state, const QString& id,
                                          const QDateTime& now);
  [[nodiscard]] static QString systemName(CoordinateSystemType system);

 protected:
  void onEvent(const CoordCreateEvent& event) override;

 private:
  void startSave();

  ProjectRepository& projects;
};

}  // namespace kavo

#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kavo/data/Schemas.h"
#include "kavo/ui/common/StateController.h"
#include "utils/OwnedTask.h"

namespace kavo {

class ProjectRepository;

struct CoordEditState {
  QString name;
  std::optional<double> antennaHeight = {};
  int typeIndex = 0;
  [[nodiscard]] CoordEditState copyWith(std::optional<double> height) const;
  bool operator==(const CoordEditState&) const = default;
};

namespace coord_edit {
struct Initialize {};
struct AntennaHeightChanged {
  double height = 0;
};
}  // namespace coord_edit
using CoordEditEvent = std::variant<coord_edit::Initialize, coord_edit::AntennaHeightChanged>;

// Moves a stored point by a corrected antenna height, all or nothing: the original form is
// shifted first (along the ellipsoid normal for an earth-centred point), the two other forms
// are computed from the shifted one, and only when both come back are the height and the
// three forms written, in one transaction.
class PointHeightEdit {
 public:
  // Calls `failed` with the failure text when nothing was written.
  [[nodiscard]] static QCoro::Task<bool> run(ProjectRepository* projects, CoordPoint point,
                                             std::optional<double> height,
                                             std::function<void(QString)> failed);
  // An earth-centred position moved by `d` metres along the normal at latitude `b` and
  // longitude `l` (degrees).
  [[nodiscard]] static EcefCoord alongNormal(const EcefCoord& at, double b, double l, double d);
};

// The point edit page's controller. The save outlives it. UI thread only.
class CoordEditBloc final : public StateController<CoordEditState, CoordEditEvent> {
 public:
  using FailureSink = std::function<void(QString)>;
  // `failed` shows a failed save's text (a toast, after the page has closed).
  CoordEditBloc(ProjectRepository& projects, CoordPoint point, FailureSink failed);

  [[nodiscard]] const CoordPoint& point() const { return edited; }
  // The height row's first text: the stored height, "0.0" when there is none.
  [[nodiscard]] QString initialHeightText() const;
  // Starts the save; the page closes without waiting.
  void save();

 protected:
  void onEvent(const CoordEditEvent& event) override;

 private:
  ProjectRepository& projects;
  CoordPoint edited;
  FailureSink failed;
};

}  // namespace kavo

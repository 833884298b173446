#pragma once

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QString>
#include <QVariantMap>

#include "common/database/StoreWatch.h"
#include "kavo/data/Schemas.h"
#include "kavo/ui/common/DataGridStateManager.h"
#include "kavo/ui/common/StateController.h"

namespace kavo {

class ProjectRepository;

struct CoordDetailState {
  std::optional<CoordPoint> point = {};
  // Raised with every point read, so each change of the point is a new state.
  int revision = 0;
  [[nodiscard]] CoordDetailState copyWith(std::optional<CoordPoint> next) const {
    return {std::move(next), revision + 1};
  }
  bool operator==(const CoordDetailState& other) const { return revision == other.revision; }
};

namespace coord_detail {
struct QueryPoint {
  QString pointId;
};
struct PointInfoChanged {
  std::optional<CoordPoint> point;
};
}  // namespace coord_detail
using CoordDetailEvent = std::variant<coord_detail::QueryPoint, coord_detail::PointInfoChanged>;

// The point detail page's controller: reads the point of the route and follows it in the
// store; after its deletion the state has no point. UI thread only.
class CoordDetailBloc final : public StateController<CoordDetailState, CoordDetailEvent> {
 public:
  CoordDetailBloc(ProjectRepository& projects, QString pointId);
  ~CoordDetailBloc() override;

  // The two columns and the 13 rows ({"title", "content"}) of a point, or of no point.
  [[nodiscard]] static std::vector<DataGridColumn> columns();
  [[nodiscard]] static QList<QVariantMap> rowsOf(const std::optional<CoordPoint>& point);
  // The route's point id: the text under "pointId", empty otherwise.
  [[nodiscard]] static QString pointIdOf(const QVariant& arguments);

 protected:
  void onEvent(const CoordDetailEvent& event) override;
  void onClose() override;

 private:
  void onPointChanged(const veyrun::WatchEvent& event);

  ProjectRepository& projects;
  QString pointId;
  std::unique_ptr<veyrun::StoreWatch> pointSubscription;
};

}  // namespace kavo

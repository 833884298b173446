#pragma once

#include <memory>
#include <variant>
#include <vector>

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include "common/database/StoreWatch.h"
#include "kavo/data/Schemas.h"
#include "kavo/ui/common/DataGridStateManager.h"
#include "kavo/ui/common/StateController.h"

namespace kavo {

class ProjectRepository;
struct RepositoryNotification;

struct CoordRepositoryState {
  // The followed project's points in its list order, as last read from the store.
  std::vector<CoordPoint> points;
  int changeCount = 0;
  bool hasCheckedRow = false;
  // Raised whenever the points were read again, so a refreshed list is a new state.
  int revision = 0;

  struct Changes {
    std::optional<std::vector<CoordPoint>> points = {};
    std::optional<int> changeCount = {};
    std::optional<bool> hasCheckedRow = {};
  };
  [[nodiscard]] CoordRepositoryState copyWith(Changes changes) const;
  [[nodiscard]] bool operator==(const CoordRepositoryState& other) const;
};

struct CoordPointFetched {};
struct CoordPointChanged {};
struct PointsCheckChanged {
  bool anyChecked = false;
};
struct GridLoaded {
  DataGridStateManager* grid = nullptr;
};
struct DeletePoints {
  QStringList ids;
};
using CoordRepositoryEvent = std::variant<CoordPointFetched, CoordPointChanged, PointsCheckChanged,
                                          GridLoaded, DeletePoints>;

// The point list's controller: follows the project current when it opens, keeps the grid's
// rows in step with the store and deletes checked points. UI thread only.
class CoordRepositoryBloc final
    : public StateController<CoordRepositoryState, CoordRepositoryEvent> {
 public:
  static constexpr int fillDelayMs = 150;

  explicit CoordRepositoryBloc(ProjectRepository& projects);
  ~CoordRepositoryBloc() override;

  // The nine columns of the list.
  [[nodiscard]] static std::vector<DataGridColumn> columns();
  // One grid row of a point: "id", its name, type name, ENU and BLH values, photo count.
  [[nodiscard]] static QVariantMap rowOf(const CoordPoint& point);
  // Refills the grid; nothing while no grid has loaded.
  void updateRow(const std::vector<CoordPoint>& points);
  // Empties a grid and appends one row per point, in list order.
  static void fill(DataGridStateManager& grid, const std::vector<CoordPoint>& points);

  // The points of the checked rows, in grid order.
  [[nodiscard]] std::vector<CoordPoint> checkedPoints() const;
  // The ids of the checked rows without the empty ones.
  [[nodiscard]] QStringList checkedIds() const;
  [[nodiscard]] DataGridStateManager* grid() const { return stateManager; }

 protected:
  void onEvent(const CoordRepositoryEvent& event) override;
  void onClose() override;

 private:
  void init();
  void onNotification(const RepositoryNotification& notification);
  void onListChanged();
  [[nodiscard]] bool inFollowedProject(const QString& pointId) const;

  ProjectRepository& projects;
  QString followedProjectId;
  // The list the notifications change in place; states carry copies.
  std::vector<CoordPoint> live;
  QPointer<DataGridStateManager> stateManager;
  std::unique_ptr<QObject> context = std::make_unique<QObject>();
  std::unique_ptr<veyrun::StoreWatch> pointInfoChanges;
  QTimer fillTimer;
};

}  // namespace kavo

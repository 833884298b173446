#include "kavo/ui/coord/CoordRepositoryBloc.h"

#include <algorithm>

#include "kavo/data/ProjectRepository.h"
#include "kavo/generated/l10n/S.h"
#include "kavo/ui/coord/CoordPointText.h"
#include "utils/Overloaded.h"

namespace kavo {

namespace {

QVariant formCell(bool present, double value) {
  return present ? QVariant(value) : QVariant(CoordPointText::missing());
}

}  // namespace

CoordRepositoryState CoordRepositoryState::copyWith(Changes changes) const {
  CoordRepositoryState next = *this;
  if (changes.points) {
    next.points = std::move(*changes.points);
    ++next.revision;
  }
  if (changes.changeCount) next.changeCount = *changes.changeCount;
  if (changes.hasCheckedRow) next.hasCheckedRow = *changes.hasCheckedRow;
  return next;
}

bool CoordRepositoryState::operator==(const CoordRepositoryState& other) const {
  return revision == other.revision && changeCount == other.changeCount &&
         hasCheckedRow == other.hasCheckedRow && points.size() == other.points.size();
}

CoordRepositoryBloc::CoordRepositoryBloc(ProjectRepository& projects)
    : StateController(CoordRepositoryState{}), projects(projects) {
  fillTimer.setSingleShot(true);
  fillTimer.setInterval(fillDelayMs);
  QObject::connect(&fillTimer, &QTimer::timeout, context.get(),
                   [this] { updateRow(state().points); });
  init();
}

CoordRepositoryBloc::~CoordRepositoryBloc() {
  close();
}

void CoordRepositoryBloc::init() {
  QObject::connect(&projects, &ProjectRepository::coordPointChanged, context.get(),
                   [this](const RepositoryNotification& n) { onNotification(n); });
  auto project = projects.currentProject();
  if (!project) return;
  followedProjectId = project->projectId;
  pointInfoChanges = projects.pointsChanges();
  if (pointInfoChanges) {
    QObject::connect(pointInfoChanges.get(), &veyrun::StoreWatch::fired, context.get(),
                     [this] { onListChanged(); });
  }
}

std::vector<DataGridColumn> CoordRepositoryBloc::columns() {
  const l10n::S s = l10n::S::current();
  return {
      {.field = QStringLiteral("name"),
       .title = s.pointName(),
       .width = 120,
       .frozen = true,
       .enableRowChecked = true},
      {.field = QStringLiteral("type"), .title = s.pointType(), .width = 60},
      {.field = QStringLiteral("north-coord"), .title = s.enuOfnName(), .width = 122},
      {.field = QStringLiteral("east-coord"), .title = s.enuOfeName(), .width = 122},
      {.field = QStringLiteral("height"), .title = s.enuOfuName(), .width = 122},
      {.field = QStringLiteral("latitude"), .title = s.latitude(), .width = 122},
      {.field = QStringLiteral("longitude"), .title = s.longitude(), .width = 122},
      {.field = QStringLiteral("earthHeight"), .title = s.earthHeightM(), .width = 122},
      {.field = QStringLiteral("imageTags"), .title = s.imageMarking(), .width = 100},
  };
}

QVariantMap CoordRepositoryBloc::rowOf(const CoordPoint& point) {
  const bool enu = point.enu.has_value();
  const bool blh = point.blh.has_value();
  return {
      {QStringLiteral("id"), point.id},
      {QStringLiteral("name"), point.name},
      {QStringLiteral("type"), CoordPointText::typeName(point.type)},
      {QStringLiteral("north-coord"), formCell(enu, enu ? point.enu->n : 0)},
      {QStringLiteral("east-coord"), formCell(enu, enu ? point.enu->e : 0)},
      {QStringLiteral("height"), formCell(enu, enu ? point.enu->u : 0)},
      {QStringLiteral("latitude"), formCell(blh, blh ? point.blh->b : 0)},
      {QStringLiteral("longitude"), formCell(blh, blh ? point.blh->l : 0)},
      {QStringLiteral("earthHeight"), formCell(blh, blh ? point.blh->h : 0)},
      {QStringLiteral("imageTags"), static_cast<int>(point.imagePaths.size())},
  };
}

void CoordRepositoryBloc::updateRow(const std::vector<CoordPoint>& points) {
  if (stateManager) fill(*stateManager, points);
}

void CoordRepositoryBloc::fill(DataGridStateManager& grid, const std::vector<CoordPoint>& points) {
  grid.removeAllRows();
  for (const CoordPoint& point : points) grid.appendRows({rowOf(point)});
}

std::vector<CoordPoint> CoordRepositoryBloc::checkedPoints() const {
  std::vector<CoordPoint> out;
  if (!stateManager) return out;
  for (const QVariantMap& row : stateManager->checkedRows()) {
    const QString id = row.value(QStringLiteral("id")).toString();
    auto it = std::find_if(live.begin(), live.end(),
                           [&](const CoordPoint& point) { return point.id == id; });
    if (it != live.end()) out.push_back(*it);
  }
  return out;
}

QStringList CoordRepositoryBloc::checkedIds() const {
  QStringList ids;
  if (!stateManager) return ids;
  for (const QVariantMap& row : stateManager->checkedRows()) {
    const QString id = row.value(QStringLiteral("id")).toString();
    if (!id.isEmpty()) ids.append(id);
  }
  return ids;
}

void CoordRepositoryBloc::onEvent(const CoordRepositoryEvent& event) {
  std::visit(
      veyrun::Overloaded{
          [this](const CoordPointFetched&) {
            auto project = projects.currentProject();
            if (!project) return;
            // The list of the project followed since opening.
            auto followed = projects.findProjectById(followedProjectId);
            live = followed && *followed ? (*followed)->points : project->points;
            emitState(state().copyWith({.points = live}));
          },
          [this](const CoordPointChanged&) {
            emitState(state().copyWith({.points = live, .changeCount = state().changeCount + 1}));
          },
          [this](const PointsCheckChanged& e) {
            emitState(state().copyWith({.hasCheckedRow = e.anyChecked}));
          },
          [this](const GridLoaded& e) {
            stateManager = e.grid;
            if (stateManager) {
              stateManager->setSelectingMode(DataGridStateManager::SelectingMode::row);
              QObject::connect(stateManager, &DataGridStateManager::rowChecked, context.get(),
                               [this](bool any) { add(PointsCheckChanged{any}); });
            }
            fillTimer.start();
          },
          [this](const DeletePoints& e) {
            std::vector<CoordPoint> chosen;
            for (const CoordPoint& point : live) {
              if (e.ids.contains(point.id)) chosen.push_back(point);
            }
            // No message on failure; the store's notifications say what went.
            (void)projects.deletePoint(chosen);
            if (stateManager) stateManager->removeRows(stateManager->checkedIndexes());
          },
      },
      event);
}

bool CoordRepositoryBloc::inFollowedProject(const QString& pointId) const {
  auto followed = projects.findProjectById(followedProjectId);
  if (!followed || !*followed) return false;
  const auto& points = (*followed)->points;
  return std::any_of(points.begin(), points.end(),
                     [&](const CoordPoint& point) { return point.id == pointId; });
}

void CoordRepositoryBloc::onNotification(const RepositoryNotification& notification) {
  if (notification.type == ChangeType::add) {
    bool appended = false;
    for (const CoordPoint& point : notification.items) {
      // Points of another project made current meanwhile are not this list's.
      if (!inFollowedProject(point.id)) continue;
      live.push_back(point);
      appended = true;
    }
    if (!appended) return;
    updateRow(live);
  } else {
    std::erase_if(live, [&](const CoordPoint& held) {
      return std::any_of(notification.items.begin(), notification.items.end(),
                         [&](const CoordPoint& gone) { return gone.id == held.id; });
    });
  }
  add(CoordPointChanged{});
}

void CoordRepositoryBloc::onListChanged() {
  // The records are values: read them again, so edited heights and new photos show.
  std::vector<CoordPoint> fresh;
  for (const CoordPoint& point : live) {
    auto found = projects.findPoint(point.id);
    if (!found) {
      fresh.push_back(point);
    } else if (*found) {
      fresh.push_back(**found);
    }
  }
  live = std::move(fresh);
  emitState(state().copyWith({.points = live}));
  updateRow(live);
}

void CoordRepositoryBloc::onClose() {
  context.reset();
  pointInfoChanges.reset();
  fillTimer.stop();
}

}  // namespace kavo

#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QMetaObject>

#include "kavo/data/Schemas.h"
#include "kavo/ui/common/StateController.h"
#include "kavo/ui/home/Project.h"

namespace veyrun {
class StoreWatch;
}

namespace kavo {

class ProjectRepository;

enum class SortType { reverseOrderByDate };

// Check marks in the order they were set; a record that is absent counts as unchecked.
using CheckedProjects = std::vector<std::pair<ProjectRecord, bool>>;

struct ProjectTabState {
  std::optional<RtkProject> currentProject = {};
  SortType sortType = SortType::reverseOrderByDate;
  std::vector<ProjectRecord> projects = {};
  CheckedProjects checkedProjects = {};

  struct Changes {
    std::optional<std::optional<RtkProject>> currentProject = {};
    std::optional<std::vector<ProjectRecord>> projects = {};
    std::optional<CheckedProjects> checkedProjects = {};
  };
  [[nodiscard]] ProjectTabState copyWith(Changes changes) const;
  [[nodiscard]] bool hasCheckedProjects() const;
  [[nodiscard]] bool isChecked(const ProjectRecord& record) const;
  [[nodiscard]] bool isCurrent(const ProjectRecord& record) const;
  // The current project by id; the records by identity.
  bool operator==(const ProjectTabState& other) const;
};

struct ProjectTabInitialize {};
struct ProjectSelected {
  ProjectRecord project;
};
struct ProjectUnSelected {
  ProjectRecord project;
};
struct ProjectModifyEvent {};
struct ProjectDelete {};
// The list's event: carries the project that became current.
struct CurrentProjectChanged {
  RtkProject project;
};
using ProjectTabEvent = std::variant<ProjectTabInitialize, ProjectSelected, ProjectUnSelected,
                                     ProjectModifyEvent, ProjectDelete, CurrentProjectChanged>;

// The project list: the stored projects as rows, the current one, the operator's check marks.
// Any change of the stored projects reloads the rows and clears the marks. UI thread only.
class ProjectTabBloc : public StateController<ProjectTabState, ProjectTabEvent> {
 public:
  explicit ProjectTabBloc(ProjectRepository& repository);
  ~ProjectTabBloc() override;

 protected:
  void onEvent(const ProjectTabEvent& event) override;
  void onClose() override;

 private:
  [[nodiscard]] std::vector<ProjectRecord> loadRecords();
  void deleteChecked();

  ProjectRepository& repository;
  std::unique_ptr<veyrun::StoreWatch> projectsWatch;
  QMetaObject::Connection projectsConnection;
  QMetaObject::Connection currentConnection;
  QMetaObject::Connection pointsConnection;
};

}  // namespace kavo

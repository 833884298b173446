#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "kavo/data/Schemas.h"
#include "kavo/ui/common/StateController.h"

namespace kavo {

class ProjectRepository;

struct ProjectSelectState {
  std::vector<RtkProject> projects = {};
  std::optional<int> selected = {};  // the last tapped row

  struct Changes {
    std::optional<std::vector<RtkProject>> projects = {};
    std::optional<int> selected = {};
  };
  [[nodiscard]] ProjectSelectState copyWith(Changes changes) const;
  // Projects by id, in order.
  bool operator==(const ProjectSelectState& other) const;
};

namespace select_event {
struct Initialize {};
struct SelectedPointChanged {
  int index = 0;
  bool operator==(const SelectedPointChanged&) const = default;
};
}  // namespace select_event
using ProjectSelectEvent =
    std::variant<select_event::Initialize, select_event::SelectedPointChanged>;

// The rows of the project select dialog and the one marked. UI thread only.
class ProjectSelectBloc : public StateController<ProjectSelectState, ProjectSelectEvent> {
 public:
  explicit ProjectSelectBloc(ProjectRepository& repository)
      : StateController(ProjectSelectState{}), repository(repository) {}
  ~ProjectSelectBloc() override { close(); }

 protected:
  void onEvent(const ProjectSelectEvent& event) override;

 private:
  ProjectRepository& repository;
};

}  // namespace kavo

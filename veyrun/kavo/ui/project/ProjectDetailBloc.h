#pragma once

#include <optional>
#include <variant>

#include <QMetaObject>
#include <QString>

#include "kavo/ui/common/StateController.h"

namespace kavo {

class ProjectRepository;

struct ProjectDetailState {
  bool isCurrentProject = true;
  QString projectName;
  QString workerName;
  QString description;
  QString createdAt;  // "yyyy.MM.dd HH:mm:ss", local time
  QString coordinateSystemId;

  struct Changes {
    std::optional<QString> projectName = {};
    std::optional<QString> workerName = {};
    std::optional<QString> description = {};
    std::optional<QString> createdAt = {};
    std::optional<QString> coordinateSystemId = {};
  };
  [[nodiscard]] ProjectDetailState copyWith(bool current, Changes changes) const;
  [[nodiscard]] ProjectDetailState copyWith(bool current) const;
  bool operator==(const ProjectDetailState&) const = default;
};

namespace detail_event {
struct Initialize {};
struct ApplyProject {};
// The detail page's event: carries the id of the project that became current.
struct CurrentProjectChanged {
  QString projectId;
};
}  // namespace detail_event
using ProjectDetailEvent = std::variant<detail_event::Initialize, detail_event::ApplyProject,
                                        detail_event::CurrentProjectChanged>;

// One project's detail page: its texts, whether it is current, and making it current. An
// empty id means the current project. UI thread only.
class ProjectDetailBloc : public StateController<ProjectDetailState, ProjectDetailEvent> {
 public:
  ProjectDetailBloc(ProjectRepository& repository, QString projectId);
  ~ProjectDetailBloc() override { close(); }

 protected:
  void onEvent(const ProjectDetailEvent& event) override;
  void onClose() override;

 private:
  void initialize();

  ProjectRepository& repository;
  QString projectId;
  QMetaObject::Connection currentConnection;
};

}  // namespace kavo

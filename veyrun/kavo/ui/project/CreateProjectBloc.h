#pragma once

#include <optional>
#include <variant>

#include <QDateTime>
#include <QString>

#include "kavo/common/utils/FormInput.h"
#include "kavo/ui/common/StateController.h"

namespace kavo {

class ProjectRepository;

enum class ProjectNameValidationError { empty };
enum class WorkerNameValidationError { empty };

[[nodiscard]] std::optional<ProjectNameValidationError> validateProjectName(const QString& text);
[[nodiscard]] std::optional<WorkerNameValidationError> validateWorkerName(const QString& text);

// Any non-empty text is a name, blanks included.
using ProjectName = FormInput<ProjectNameValidationError, &validateProjectName>;
// The operator may stay empty: nothing depends on its validity.
using WorkerName = FormInput<WorkerNameValidationError, &validateWorkerName>;

struct CreateProjectState {
  ProjectName projectName = ProjectName::pure();
  WorkerName workerName = WorkerName::pure();
  QString note;
  QDateTime createdAt;  // when the builder started the project; no copy changes it

  struct Changes {
    std::optional<ProjectName> projectName = {};
    std::optional<WorkerName> workerName = {};
    std::optional<QString> note = {};
  };
  [[nodiscard]] CreateProjectState copyWith(Changes changes) const;
  bool operator==(const CreateProjectState&) const = default;
};

struct ProjectNameChanged {
  QString text;
};
struct WorkerNameChanged {
  QString text;
};
struct NoteChanged {
  QString text;
};
using CreateProjectEvent = std::variant<ProjectNameChanged, WorkerNameChanged, NoteChanged>;

// The first step of a new project: starts the repository builder's new project and writes
// every edit of name, operator and note straight into it. UI thread only.
class CreateProjectBloc : public StateController<CreateProjectState, CreateProjectEvent> {
 public:
  explicit CreateProjectBloc(ProjectRepository& repository);
  ~CreateProjectBloc() override { close(); }

 protected:
  void onEvent(const CreateProjectEvent& event) override;

 private:
  ProjectRepository& repository;
};

}  // namespace kavo

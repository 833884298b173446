/*
 * Runs the form state for a new project. Construction starts a fresh project in the repository's
 * builder and takes the first state from it. After that each edit event goes to the builder and
 * then into a new state, so the two hold the same texts.
 */
#include "kavo/ui/project/CreateProjectBloc.h"

#include "kavo/data/ProjectRepository.h"

namespace kavo {
namespace {

CreateProjectState initialState(ProjectBuilder& builder) {
  return CreateProjectState{.projectName = ProjectName::dirty(builder.name()),
                            .workerName = WorkerName::pure(),
                            .note = QString(),
                            .createdAt = builder.createdAt()};
}

}  // namespace

// No value means valid. Only the length counts: "" gives the empty error, while a single blank
// passes.
std::optional<ProjectNameValidationError> validateProjectName(const QString& text) {
  return text.isEmpty() ? std::optional(ProjectNameValidationError::empty) : std::nullopt;
}

std::optional<WorkerNameValidationError> validateWorkerName(const QString& text) {
  return text.isEmpty() ? std::optional(WorkerNameValidationError::empty) : std::nullopt;
}

// An absent change keeps the field, while a present but empty one clears it: {.note = QString()}
// empties the note and leaves both names alone.
CreateProjectState CreateProjectState::copyWith(Changes changes) const {
  CreateProjectState next = *this;
  if (changes.projectName) next.projectName = std::move(*changes.projectName);
  if (changes.workerName) next.workerName = std::move(*changes.workerName);
  if (changes.note) next.note = std::move(*changes.note);
  return next;
}

// The base is initialised before the repository member, so newProject() is reached through the
// constructor's parameter.
CreateProjectBloc::CreateProjectBloc(ProjectRepository& repository)
    : StateController(initialState(repository.projectBuilder().newProject())),
      repository(repository) {}

void CreateProjectBloc::onEvent(const CreateProjectEvent& event) {
  ProjectBuilder& builder = repository.projectBuilder();
  if (const auto* name = std::get_if<ProjectNameChanged>(&event)) {
    // Written even when the text is empty; validity shows in the state and does not hold back the
    // builder.
    builder.setName(name->text);
    emitState(state().copyWith({.projectName = ProjectName::dirty(name->text)}));
  } else if (const auto* worker = std::get_if<WorkerNameChanged>(&event)) {
    builder.setWorkerName(worker->text);
    emitState(state().copyWith({.workerName = WorkerName::dirty(worker->text)}));
  } else if (const auto* note = std::get_if<NoteChanged>(&event)) {
    builder.setNote(note->text);
    emitState(state().copyWith({.note = note->text}));
  }
}

}  // namespace kavo

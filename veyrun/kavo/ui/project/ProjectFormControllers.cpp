/*
 * Puts the creation and detail pages' blocs behind QML properties. Getters read the bloc's state
 * directly, and every state change raises one shared signal that makes QML read them again. User
 * actions go back as bloc events or as navigation.
 */
#include "kavo/ui/project/ProjectFormControllers.h"

#include <QVariantMap>

#include "kavo/generated/l10n/S.h"
#include "route/Navigator.h"

namespace kavo {

ProjectCreateController::ProjectCreateController(ProjectRepository& repository,
                                                 veyrun::Navigator& navigator, QObject* parent)
    : QObject(parent), bloc(repository), navigator(navigator) {
  listening = bloc.listenState([this](const CreateProjectState&) { emit changed(); });
}

// An empty string means no error; it uses the same validity test that canProceed uses.
QString ProjectCreateController::nameError() const {
  return bloc.state().projectName.isValid() ? QString() : l10n::S::current().waringOfEmpty();
}

QString ProjectCreateController::creationDateText() const {
  return bloc.state().createdAt.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

void ProjectCreateController::next() {
  if (!canProceed()) return;
  // Only the mode is passed on, since the name, operator and note are already in the repository's
  // builder.
  navigator.pushNamed(QStringLiteral("/coord/CoordSystemPage"),
                      QVariantMap{{QStringLiteral("createMode"), true}});
}

ProjectDetailController::ProjectDetailController(ProjectRepository& repository,
                                                 veyrun::Navigator& navigator, QString projectId,
                                                 QObject* parent)
    : QObject(parent), bloc(repository, std::move(projectId)), navigator(navigator) {
  listening = bloc.listenState([this](const ProjectDetailState&) { emit changed(); });
  // Added after the listener, so the state that carries the loaded texts raises changed.
  bloc.add(detail_event::Initialize{});
}

QString ProjectDetailController::applyText() const {
  const l10n::S s = l10n::S::current();
  return bloc.state().isCurrentProject ? s.isAlreadyCurrentProject() : s.applyProject();
}

void ProjectDetailController::openCoordinateSystem() {
  navigator.pushNamed(
      QStringLiteral("/coord/CoordSystemPage"),
      QVariantMap{{QStringLiteral("coordSystemId"), bloc.state().coordinateSystemId},
                  {QStringLiteral("createMode"), false}});
}

void ProjectDetailController::apply() {
  if (!canApply()) return;
  // The event goes in before the pop because this controller belongs to the page being closed. The
  // outcome is not awaited: a failed apply is logged by the bloc and the page closes all the same.
  bloc.add(detail_event::ApplyProject{});
  navigator.pop();
}

}  // namespace kavo

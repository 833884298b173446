/*
 * Shows the project list in a modal dialog and hands back the pick on confirmation. A tap travels
 * from QML into ProjectSelectContent, which reports the project to its callback and then moves the
 * mark through its bloc. That callback only fills a slot shared with the confirm handler, so the
 * caller hears nothing until the dialog is confirmed.
 */
#include "kavo/ui/project/ProjectSelectDialog.h"

#include <memory>
#include <optional>

#include <QPointer>

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/common/ModalLayer.h"

namespace kavo {

ProjectSelectContent::ProjectSelectContent(ProjectRepository& repository,
                                           std::function<void(const RtkProject&)> onTap,
                                           QObject* parent)
    : QObject(parent), bloc(repository), onTap(std::move(onTap)) {
  // Subscribed before Initialize is added, so no state that event produces can be missed by
  // `changed`.
  listening = bloc.listenState([this](const ProjectSelectState&) { emit changed(); });
  bloc.add(select_event::Initialize{});
}

QStringList ProjectSelectContent::names() const {
  QStringList out;
  for (const RtkProject& project : bloc.state().projects) out.append(project.name);
  return out;
}

void ProjectSelectContent::tap(int row) {
  const auto& projects = bloc.state().projects;
  // The sign is tested first: -1 cast to size_t would be a huge index.
  if (row < 0 || size_t(row) >= projects.size()) return;
  if (onTap) onTap(projects[size_t(row)]);
  bloc.add(select_event::SelectedPointChanged{row});
}

void showProjectSelectDialog(ModalLayer& layer, ProjectRepository& repository, QObject* owner,
                             std::function<void(const RtkProject&)> chosen) {
  // Shared by two lambdas that outlive this function; a later tap overwrites an earlier one.
  auto choice = std::make_shared<std::optional<RtkProject>>();
  QPointer<ProjectSelectContent> content = new ProjectSelectContent(
      repository, [choice](const RtkProject& project) { *choice = project; }, owner);
  showMessageDialog(
      layer, l10n::S::current().exportProjectSelect(),
      [choice, chosen = std::move(chosen), content, &layer] {
        layer.close();
        // The owner may have destroyed the list already, in which case the QPointer is null.
        if (content) content->deleteLater();
        if (*choice && chosen) chosen(**choice);
      },
      MessageDialog::Options{
          .barrierDismissible = true,
          .contentSource = QUrl(QStringLiteral("../project/ProjectSelectContent.qml")),
          .contentProperties = {{QStringLiteral("content"),
                                 QVariant::fromValue<QObject*>(content.data())}},
          .onCancel = {}});
}

}  // namespace kavo

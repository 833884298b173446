/*
 * Shows the stored projects that match one keyword taken from the route. The constructor wires the
 * cards' actions to the operations object and runs the first search; deletes and renames are given
 * getProjectList() as their callback, so that the list and the count can follow the store. Each
 * search reads the records by account, filters them in memory and hands them to the card list,
 * whose count then feeds the heading.
 */
#include "ui/projectList/ProjectSearchPage.h"

#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include "common/database/ObjectStore.h"
#include "route/Navigator.h"
#include "slam/controllers/SlamDevice.h"
#include "ui/projectList/ProjectListList.h"
#include "ui/projectList/ProjectOperations.h"
#include "ui/projectList/ProjectTexts.h"
#include "utils/Detached.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// Compared in code, never as query text, so "%", "_" and quotes match as typed.
bool holds(const QString& field, const QString& upperKeyword) {
  // Only the field is folded here, so the caller must pass the keyword already in upper case: "ab"
  // passed as "AB" finds "Lab-2".
  return field.toUpper().contains(upperKeyword);
}

}  // namespace

ProjectSearchPage::ProjectSearchPage(ProjectScreenDeps given, MultiProjectSelectController& select,
                                     const QVariant& argument, QObject* parent)
    : QObject(parent),
      deps(std::move(given)),
      state{.keyword = argument.toMap().value(QStringLiteral("keyword")).toString()},
      ops(new ProjectOperations(deps, this)) {
  // Explicit C++ ownership keeps QML's garbage collector from deleting an object this page still
  // points to.
  QQmlEngine::setObjectOwnership(ops, QQmlEngine::CppOwnership);
  cards = new ProjectListList(
      select,
      ProjectListCallbacks{
          .onDelete = bound([this](const Project& project) {
            detach(ops->deleteProject({project.projectId()}, bound([this] { getProjectList(); })));
          }),
          .onEdit = bound([this](const Project& project) {
            detach(ops->editProject(project, bound([this] { getProjectList(); })));
          }),
          .onLongPress = {},
          .onOpen = bound([this](const Project& project) {
            deps.navigator.pushPage(
                {QUrl(QStringLiteral("qrc:/ui/projectDetail/ProjectDetail.qml")),
                 {{QStringLiteral("projectId"), project.projectId()}}});
          }),
          .onNotConnected = bound([this] {
            const QString word = QStringLiteral("SLAM");
            deps.toasts.showToast(projectTexts::text(
                "connectPellar",
                QStringLiteral("Please connect to ") + word + QStringLiteral("'s Wi-Fi"), {word}));
          }),
          .currentSn = [life = life(), this]() -> std::optional<QString> {
            // This callback must return a value, so it checks the page's life itself and gives
            // nullopt once the page is gone, before `this` is touched.
            if (!life.alive()) return std::nullopt;
            const SlamDevicePtr device = deps.currentDevice();
            return device ? device->sn : std::nullopt;
          },
      },
      this);
  QQmlEngine::setObjectOwnership(cards, QQmlEngine::CppOwnership);
  // Last, because the search writes into `cards`.
  getProjectList();
}

QString ProjectSearchPage::heading() const {
  const QString number = QString::number(state.resultCount);
  return projectTexts::text("projectListSearchResult",
                            QStringLiteral("Keyword:") + state.keyword + QStringLiteral(", ") +
                                number + QStringLiteral(" results"),
                            {state.keyword, number});
}

ProjectListList* ProjectSearchPage::listObject() const {
  return cards;
}

ProjectOperations* ProjectSearchPage::operationsObject() const {
  return ops;
}

void ProjectSearchPage::getProjectList() {
  std::vector<Project> found;
  // With no open store or a failed query, `found` stays empty and the page shows 0 results.
  if (const auto store = deps.store()) {
    const auto records = store->query<Project>({StoreFilter{
        .field = QStringLiteral("userPhone"), .op = FilterOp::equal, .value = deps.userPhone()}});
    const QString upper = state.keyword.toUpper();
    if (records) {
      for (const Project& project : *records) {
        if (project.isDeleted().value_or(false)) continue;
        // An empty keyword is contained in every text, so it would list all the account's records
        // that are not deleted.
        if (holds(project.sortieId(), upper) || holds(project.projectId(), upper) ||
            holds(project.name().value_or(QString()), upper)) {
          found.push_back(project);
        }
      }
    }
  }
  cards->setProjects(std::move(found));
  // Counted after the list took the records, so that heading and cards agree.
  setState({.keyword = state.keyword, .resultCount = cards->count()});
}

void ProjectSearchPage::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

}  // namespace veyrun

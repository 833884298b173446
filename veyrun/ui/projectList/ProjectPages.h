#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>

#include "model/project/Project.h"
#include "ui/projectList/ProjectScreenDeps.h"
#include "widgets/EngineProvided.h"

class QQmlContext;

namespace veyrun {

class ControllerRegistry;
class MultiProjectSelectController;
class PageLifecycle;
class ProjectDetail;
class ProjectFileListController;
class ProjectListController;
class ProjectSearchPage;

// The project screens' side of the shell: the controllers their pages make (QML's singleton
// ProjectPages). UI thread only.
class ProjectPages : public QObject, public EngineProvided<ProjectPages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_MOC_INCLUDE("ui/projectDetail/ProjectDetail.h")
  Q_MOC_INCLUDE("ui/projectDetail/ProjectFileListController.h")
  Q_MOC_INCLUDE("ui/projectList/ProjectListController.h")
  Q_MOC_INCLUDE("ui/projectList/ProjectSearchPage.h")

 public:
  // Builds the screen services of a page; the current-device getter follows the page's
  // SlamMixin, which the page owns.
  using DepsFor = std::function<ProjectScreenDeps(QObject* page)>;

  ProjectPages(
      DepsFor depsFor, ControllerRegistry& registry, PageLifecycle* lifecycle,
      std::function<std::shared_ptr<ObjectStore>()> store,
      std::function<ProjectFileListController*(QObject* page, const Project& project)> fileListFor,
      QObject* parent = nullptr);

  // "/projectList" and "/searchProject" in the shell's route table.
  static void registerPages();
  // The run's side over the app's services and `timers`, which outlive the navigator, owned by
  // the navigator, given to the context's engine.
  static ProjectPages& compose(Navigator& navigator, QQmlContext& context, TimerSource& timers);

  // The list screen's controller, owned by `page`.
  Q_INVOKABLE veyrun::ProjectListController* listView(QObject* page);
  // The search page's, for the route's argument.
  Q_INVOKABLE veyrun::ProjectSearchPage* searchView(QObject* page, const QVariant& argument);
  Q_INVOKABLE veyrun::ProjectDetail* detailView(QObject* page, const QString& projectId);
  // The file list section of the detail page's record; null without one.
  Q_INVOKABLE veyrun::ProjectFileListController* fileListView(QObject* page,
                                                              veyrun::ProjectDetail* detail);

 private:
  [[nodiscard]] MultiProjectSelectController& select();

  DepsFor depsFor;
  ControllerRegistry& registry;
  PageLifecycle* lifecycle;
  std::function<std::shared_ptr<ObjectStore>()> store;
  std::function<ProjectFileListController*(QObject*, const Project&)> fileListFor;
};

}  // namespace veyrun

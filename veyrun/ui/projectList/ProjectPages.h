#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QVariant>

#include "model/project/Project.h"
#include "ui/projectList/ProjectScreenDeps.h"

class QQmlContext;

namespace veyrun {

class ControllerRegistry;
class MultiProjectSelectController;
class PageLifecycle;

// The project screens' side of the shell: the controllers their pages make (QML context
// property `projectPages`). UI thread only.
class ProjectPages : public QObject {
  Q_OBJECT

 public:
  // Builds the screen services of a page; the current-device getter follows the page's
  // SlamMixin, which the page owns.
  using DepsFor = std::function<ProjectScreenDeps(QObject* page)>;

  ProjectPages(DepsFor depsFor, ControllerRegistry& registry, PageLifecycle* lifecycle,
               std::function<std::shared_ptr<ObjectStore>()> store,
               std::function<QObject*(QObject* page, const Project& project)> fileListFor,
               QObject* parent = nullptr);

  // "/projectList" and "/searchProject" in the shell's route table.
  static void registerPages();
  // The run's side over the app's services and `timers`, which outlive the navigator, owned by
  // the navigator, with its context property.
  static ProjectPages& compose(Navigator& navigator, QQmlContext& context, TimerSource& timers);

  // The list screen's controller, owned by `page`.
  Q_INVOKABLE QObject* listView(QObject* page);
  // The search page's, for the route's argument.
  Q_INVOKABLE QObject* searchView(QObject* page, const QVariant& argument);
  Q_INVOKABLE QObject* detailView(QObject* page, const QString& projectId);
  // The file list section of the detail page's record; null without one.
  Q_INVOKABLE QObject* fileListView(QObject* page, QObject* detail);

 private:
  [[nodiscard]] MultiProjectSelectController& select();

  DepsFor depsFor;
  ControllerRegistry& registry;
  PageLifecycle* lifecycle;
  std::function<std::shared_ptr<ObjectStore>()> store;
  std::function<QObject*(QObject*, const Project&)> fileListFor;
};

}  // namespace veyrun

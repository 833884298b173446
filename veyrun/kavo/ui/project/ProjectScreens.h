#pragma once

#include <functional>

#include <QObject>
#include <QUrl>
#include <QVariant>

#include "kavo/data/Schemas.h"
#include "widgets/EngineProvided.h"

namespace veyrun {
class Navigator;
}

namespace kavo {

class ProjectCreateController;
class ProjectDetailController;
class ProjectExportController;
class ProjectListController;

class ModalLayer;
class ProjectRepository;

// Makes the controllers of the project pages (list, creation, detail, export) on the run's
// services; each page asks for its own and parents it to itself, so it goes with the page.
// The QML reads it as the singleton `ProjectScreens`. UI thread only.
class ProjectScreens final : public QObject, public veyrun::EngineProvided<ProjectScreens> {
  Q_OBJECT
  Q_MOC_INCLUDE("kavo/ui/file/ProjectExportController.h")
  Q_MOC_INCLUDE("kavo/ui/project/ProjectFormControllers.h")
  Q_MOC_INCLUDE("kavo/ui/project/ProjectListController.h")

 public:
  struct Deps {
    // Reached when a page is made, so composing the shell opens no store.
    std::function<ProjectRepository&()> projects;
    ModalLayer& modal;
    veyrun::Navigator& navigator;
  };

  explicit ProjectScreens(Deps deps, QObject* parent = nullptr);

  // Registers "/allProjectsPage", "/CreateRTKProject", "/ProjectDetailPage" and
  // "/coord/ProjectExportPage" in the module's route table, their QML under `root`.
  static void registerRoutes(const QUrl& root);

  Q_INVOKABLE kavo::ProjectListController* createList(QObject* owner);
  Q_INVOKABLE kavo::ProjectCreateController* createCreation(QObject* owner);
  // `projectId`: a text; anything else is the current project.
  Q_INVOKABLE kavo::ProjectDetailController* createDetail(QObject* owner,
                                                          const QVariant& projectId);
  Q_INVOKABLE kavo::ProjectExportController* createExport(QObject* owner);

  // The project select dialog for other pages (the coordinate-system page's "Apply").
  void selectProject(std::function<void(const RtkProject&)> chosen);

 private:
  Deps deps;
};

}  // namespace kavo

#pragma once

#include <functional>

#include <QObject>
#include <QUrl>
#include <QVariant>

#include "kavo/data/Schemas.h"
#include "widgets/EngineProvided.h"

namespace veyrun {
class LocationController;
class Navigator;
}  // namespace veyrun

namespace kavo {

class CoordSystemEditor;

class CoordinateSystemRepository;
class ModalLayer;
class ProjectRepository;

// Makes the coordinate-system page's controller on the run's services; the page asks for its
// own and parents it to itself, so it goes with the page. The QML reads it as the
// singleton `CoordSystemScreens`. UI thread only.
class CoordSystemScreens final : public QObject, public veyrun::EngineProvided<CoordSystemScreens> {
  Q_OBJECT
  Q_MOC_INCLUDE("kavo/ui/coord/system/CoordSystemEditor.h")

 public:
  struct Deps {
    // The run's services, reached when a page is made: the composition comes before them.
    std::function<ProjectRepository&()> projects;
    CoordinateSystemRepository& systems;
    std::function<veyrun::LocationController&()> location;
    ModalLayer& modal;
    veyrun::Navigator& navigator;
    std::function<void(const QString&)> toast;
    // The project selection of "Apply"; none leaves the button without a dialog.
    std::function<void(std::function<void(const RtkProject&)>)> selectProject;
  };

  explicit CoordSystemScreens(Deps deps, QObject* parent = nullptr);

  // Registers "/coord/CoordSystemPage" in the module's route table, its QML under `root`.
  static void registerRoutes(const QUrl& root);

  // `coordSystemId`: a text, or none in create mode.
  Q_INVOKABLE kavo::CoordSystemEditor* createEditor(QObject* owner, const QVariant& coordSystemId,
                                                    bool createMode);

 private:
  Deps deps;
};

}  // namespace kavo

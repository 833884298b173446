#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "kavo/ui/project/CreateProjectBloc.h"
#include "kavo/ui/project/ProjectDetailBloc.h"
#include "utils/Observable.h"

namespace veyrun {
class Navigator;
}

namespace kavo {

// The creation page's controller: name, operator and note into the builder, and "Next" to
// the coordinate-system page in create mode. Parented to its page. UI thread only.
class ProjectCreateController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
  Q_PROPERTY(QString workerName READ workerName NOTIFY changed)
  Q_PROPERTY(QString note READ note NOTIFY changed)
  Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
  Q_PROPERTY(QString creationDateText READ creationDateText CONSTANT)
  Q_PROPERTY(bool canProceed READ canProceed NOTIFY changed)

 public:
  ProjectCreateController(ProjectRepository& repository, veyrun::Navigator& navigator,
                          QObject* parent = nullptr);
  ~ProjectCreateController() override { bloc.close(); }

  // What the fields hold: the page's fields follow these after every edit.
  [[nodiscard]] QString projectName() const { return bloc.state().projectName.value(); }
  [[nodiscard]] QString workerName() const { return bloc.state().workerName.value(); }
  [[nodiscard]] QString note() const { return bloc.state().note; }
  [[nodiscard]] QString nameError() const;
  [[nodiscard]] QString creationDateText() const;
  [[nodiscard]] bool canProceed() const { return bloc.state().projectName.isValid(); }

  Q_INVOKABLE void editName(const QString& text) { bloc.add(ProjectNameChanged{text}); }
  Q_INVOKABLE void editWorker(const QString& text) { bloc.add(WorkerNameChanged{text}); }
  Q_INVOKABLE void editNote(const QString& text) { bloc.add(NoteChanged{text}); }
  Q_INVOKABLE void next();

 signals:
  void changed();

 private:
  CreateProjectBloc bloc;
  veyrun::Navigator& navigator;
  veyrun::Subscription listening;
};

// The detail page's controller: one project's rows, its coordinate system, and making it
// current. Parented to its page. UI thread only.
class ProjectDetailController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
  Q_PROPERTY(QString workerName READ workerName NOTIFY changed)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(QString createdAt READ createdAt NOTIFY changed)
  Q_PROPERTY(QString applyText READ applyText NOTIFY changed)
  Q_PROPERTY(bool canApply READ canApply NOTIFY changed)

 public:
  ProjectDetailController(ProjectRepository& repository, veyrun::Navigator& navigator,
                          QString projectId, QObject* parent = nullptr);
  ~ProjectDetailController() override { bloc.close(); }

  [[nodiscard]] QString projectName() const { return bloc.state().projectName; }
  [[nodiscard]] QString workerName() const { return bloc.state().workerName; }
  [[nodiscard]] QString description() const { return bloc.state().description; }
  [[nodiscard]] QString createdAt() const { return bloc.state().createdAt; }
  [[nodiscard]] QString applyText() const;
  [[nodiscard]] bool canApply() const { return !bloc.state().isCurrentProject; }

  // "/coord/CoordSystemPage" showing the project's system.
  Q_INVOKABLE void openCoordinateSystem();
  // Applies the project and closes the page at once.
  Q_INVOKABLE void apply();

 signals:
  void changed();

 private:
  ProjectDetailBloc bloc;
  veyrun::Navigator& navigator;
  veyrun::Subscription listening;
};

}  // namespace kavo

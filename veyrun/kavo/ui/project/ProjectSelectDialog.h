#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include "kavo/ui/project/ProjectSelectBloc.h"
#include "utils/Observable.h"

namespace kavo {

class ModalLayer;

// The select dialog's list (`PointSelectContent`): all stored projects, the last tapped row
// marked; each tap hands its project to `onTap`.
class ProjectSelectContent : public QObject {
  Q_OBJECT
  // Named apart from the dialog's QML file, a type of the same module.
  QML_NAMED_ELEMENT(ProjectSelectState)
  QML_UNCREATABLE("made by the project select dialog")
  Q_PROPERTY(QStringList names READ names NOTIFY changed)
  Q_PROPERTY(int selected READ selected NOTIFY changed)

 public:
  ProjectSelectContent(ProjectRepository& repository, std::function<void(const RtkProject&)> onTap,
                       QObject* parent = nullptr);
  ~ProjectSelectContent() override { bloc.close(); }

  [[nodiscard]] QStringList names() const;
  // -1 while no row was tapped.
  [[nodiscard]] int selected() const { return bloc.state().selected.value_or(-1); }
  Q_INVOKABLE void tap(int row);

 signals:
  void changed();

 private:
  ProjectSelectBloc bloc;
  std::function<void(const RtkProject&)> onTap;
  veyrun::Subscription listening;
};

// "Select project": confirm hands the last tapped project to `chosen` (nothing when no row
// was tapped); cancel or a tap outside hands nothing. The list is parented to `owner`.
void showProjectSelectDialog(ModalLayer& layer, ProjectRepository& repository, QObject* owner,
                             std::function<void(const RtkProject&)> chosen);

}  // namespace kavo

#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>

#include "model/project/Project.h"
#include "ui/projectList/ProjectScreenDeps.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class MultiProjectSelectController;
class ProjectListList;
class ProjectOperations;

// The search result page ("/searchProject"): the account's records, not deleted, whose sortie,
// id or name holds the keyword in any letter case, with the cards' delete and rename flows.
// UI thread only.
class ProjectSearchPage : public QObject, public TaskOwner {
  Q_OBJECT
  // ProjectSearchPage.qml is the page's own QML type.
  QML_NAMED_ELEMENT(ProjectSearchPageModel)
  QML_UNCREATABLE("made by ProjectPages")
  Q_MOC_INCLUDE("ui/projectList/ProjectListList.h")
  Q_MOC_INCLUDE("ui/projectList/ProjectOperations.h")
  Q_PROPERTY(QString keyword READ keyword NOTIFY stateChanged)
  Q_PROPERTY(QString heading READ heading NOTIFY stateChanged)
  Q_PROPERTY(veyrun::ProjectListList* list READ listObject CONSTANT)
  Q_PROPERTY(veyrun::ProjectOperations* operations READ operationsObject CONSTANT)

 public:
  // `argument`: the route's map {"keyword": text}.
  ProjectSearchPage(ProjectScreenDeps deps, MultiProjectSelectController& select,
                    const QVariant& argument, QObject* parent = nullptr);

  [[nodiscard]] QString keyword() const { return state.keyword; }
  [[nodiscard]] QString heading() const;
  [[nodiscard]] ProjectListList* listObject() const;
  [[nodiscard]] ProjectOperations* operationsObject() const;
  [[nodiscard]] ProjectListList& list() const { return *cards; }
  [[nodiscard]] ProjectOperations& operations() const { return *ops; }

  // Searches the store again.
  Q_INVOKABLE void getProjectList();

 signals:
  void stateChanged();

 private:
  struct State {
    QString keyword;
    int resultCount = 0;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  ProjectScreenDeps deps;
  State state;
  ProjectOperations* ops;
  ProjectListList* cards;
};

}  // namespace veyrun

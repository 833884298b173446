#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>

#include "kavo/ui/home/ProjectTabBloc.h"
#include "utils/Observable.h"

namespace veyrun {
class Navigator;
}

namespace kavo {

class ModalLayer;

// The project list's rows; owned by its controller.
class ProjectListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { nameRole = Qt::UserRole + 1, pointTextRole, timeTextRole, currentRole, checkedRole };
  using QAbstractListModel::QAbstractListModel;

  void setState(const ProjectTabState& state);
  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

 private:
  ProjectTabState shown;
};

// The project list page's controller: the list's controller behind QML, the detail page for a
// row and the delete dialog. Parented to its page. UI thread only.
class ProjectListController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(int total READ total NOTIFY changed)
  Q_PROPERTY(bool hasChecked READ hasChecked NOTIFY changed)
  Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)

 public:
  ProjectListController(ProjectRepository& repository, ModalLayer& modal,
                        veyrun::Navigator& navigator, QObject* parent = nullptr);
  ~ProjectListController() override;

  [[nodiscard]] int total() const { return int(bloc.state().projects.size()); }
  [[nodiscard]] bool hasChecked() const { return bloc.state().hasCheckedProjects(); }
  [[nodiscard]] QAbstractListModel* rows() { return &model; }
  [[nodiscard]] const ProjectTabBloc& controller() const { return bloc; }

  // The check control of a row; the current project's does nothing.
  Q_INVOKABLE void toggleCheck(int row);
  // Opens "/ProjectDetailPage" for a row.
  Q_INVOKABLE void open(int row);
  // "Delete the selected project": confirm deletes the checked projects.
  Q_INVOKABLE void askDelete();

 signals:
  void changed();

 private:
  [[nodiscard]] ProjectRecord at(int row) const;

  ProjectTabBloc bloc;
  ModalLayer& modal;
  veyrun::Navigator& navigator;
  ProjectListModel model;
  veyrun::Subscription listening;
};

}  // namespace kavo

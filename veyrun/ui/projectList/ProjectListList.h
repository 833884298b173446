#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>

#include "model/project/Project.h"

namespace veyrun {

class MultiProjectSelectController;

// What a page of cards hands back to its screen; `onLongPress` may be empty.
struct ProjectListCallbacks {
  std::function<void(const Project&)> onDelete;
  std::function<void(const Project&)> onEdit;
  std::function<void()> onLongPress;
  // A tap on a card outside multi-select mode: the project's detail page.
  std::function<void(const Project&)> onOpen;
  // A tap on a dimmed "Modify".
  std::function<void()> onNotConnected;
  // The current scanner's serial number; none without a current scanner.
  std::function<std::optional<QString>()> currentSn;
};

// One page of project cards: the records it was given, as card rows, and the card taps.
// The records are copies; the selection is the shared multi-select controller's. UI thread only.
class ProjectListList : public QAbstractListModel {
  Q_OBJECT
  // ProjectListList.qml is the page of cards' own QML type.
  QML_NAMED_ELEMENT(ProjectListListModel)
  QML_UNCREATABLE("made by its screen")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
  Q_PROPERTY(bool isDeleteMode READ isDeleteMode NOTIFY deleteModeChanged)
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
  Q_PROPERTY(QString deleteText READ deleteText CONSTANT)
  Q_PROPERTY(QString modifyText READ modifyText CONSTANT)

 public:
  enum Role {
    projectIdRole = Qt::UserRole + 1,
    titleRole,
    sizeTextRole,
    sortieIdRole,
    timeTextRole,
    deviceSnRole,
    canModifyRole,
    isSelectedRole,
  };

  ProjectListList(MultiProjectSelectController& select, ProjectListCallbacks callbacks,
                  QObject* parent = nullptr);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  void setProjects(std::vector<Project> next);
  [[nodiscard]] const std::vector<Project>& projects() const { return shown; }
  [[nodiscard]] int count() const { return int(shown.size()); }
  [[nodiscard]] bool isEmpty() const { return shown.empty(); }
  [[nodiscard]] bool isDeleteMode() const;
  [[nodiscard]] QString emptyText() const;
  [[nodiscard]] QString deleteText() const;
  [[nodiscard]] QString modifyText() const;
  // The "Modify" of a card is lit: the card's scanner is the current one.
  [[nodiscard]] bool isConnectingCurrentDevice(const Project& project) const;

  Q_INVOKABLE void tapCard(int row);
  Q_INVOKABLE void longPressCard(int row);
  Q_INVOKABLE void deleteCard(int row);
  Q_INVOKABLE void modifyCard(int row);

 signals:
  void countChanged();
  void deleteModeChanged();

 private:
  [[nodiscard]] const Project* at(int row) const;
  void selectionChanged();

  MultiProjectSelectController& select;
  ProjectListCallbacks callbacks;
  std::vector<Project> shown;
  bool wasDeleteMode = false;
};

}  // namespace veyrun

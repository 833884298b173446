#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

namespace veyrun {

// The multi-select state of the project list: the selected project ids, whether the mode is
// on, and whether every project of the tab is selected. One instance per run, shared by the
// list's pages and its bar. UI thread only.
class MultiProjectSelectController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("one per run, in the controller registry")
  Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY stateChanged)
  Q_PROPERTY(bool isSelecting READ isSelecting NOTIFY stateChanged)
  Q_PROPERTY(bool isAllSelected READ isAllSelected NOTIFY stateChanged)
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY stateChanged)

 public:
  // Its name in the controller registry.
  static constexpr const char* registryName = "MultiProjectSelectController";

  explicit MultiProjectSelectController(QObject* parent = nullptr);

  [[nodiscard]] QStringList selectedIds() const { return state.selectedIds; }
  [[nodiscard]] bool isSelecting() const { return state.isSelecting; }
  [[nodiscard]] bool isAllSelected() const { return state.isAllSelected; }
  [[nodiscard]] int selectedCount() const { return int(state.selectedIds.size()); }
  // The projects of the tab when the mode began.
  [[nodiscard]] int total() const { return totalCount; }
  void setTotal(int total) { totalCount = total; }

  void enter();
  void exit();
  Q_INVOKABLE void toggle(const QString& projectId);
  void toggleSelectAll(const QStringList& projectIds);
  Q_INVOKABLE bool isChecked(const QString& projectId) const;

 signals:
  void stateChanged();

 private:
  struct State {
    QStringList selectedIds;
    bool isSelecting = false;
    bool isAllSelected = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  State state;
  int totalCount = 0;
};

}  // namespace veyrun

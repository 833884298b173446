#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QStringList>
#include <QVariant>

namespace kavo {

// One row of a parameter tab. `kind`: "select" (label and value, a tap opens a choice),
// "menu" (label and a drop-down of `entries`), "number" and "dms" (input fields), "text"
// (read-only value) or "switch".
struct ParameterRow {
  QString key;
  QString kind;
  QString label;
  // The value shown, or an input field's first text.
  QString text;
  QString hint;
  bool enabled = true;
  bool checked = false;
  // An input field's upper bound; none when unbounded.
  QVariant max;
  // The central meridian's locate button.
  bool locate = false;
  QStringList entries;
  int entryIndex = -1;
  // A field that keeps its own text while the operator types.
  bool ownText = false;
  // Changes whenever the row's delegate must be made anew (its text replaced from the state).
  QString identity;
  bool operator==(const ParameterRow&) const = default;
};

// The rows of one tab for QML. A row whose identity stays keeps its delegate, so a field
// being typed into is never remade; rows that come or go are inserted or removed.
class ParameterRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the coordinate-system editor")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    KindRole,
    LabelRole,
    TextRole,
    HintRole,
    EnabledRole,
    CheckedRole,
    MaxRole,
    LocateRole,
    EntriesRole,
    EntryIndexRole,
    IdentityRole,
  };

  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  [[nodiscard]] int count() const { return int(current.size()); }
  [[nodiscard]] const std::vector<ParameterRow>& rows() const { return current; }
  // The row of a key; -1 when it is not shown.
  [[nodiscard]] Q_INVOKABLE int indexOf(const QString& key) const;
  void setRows(std::vector<ParameterRow> next);

 signals:
  void countChanged();

 private:
  std::vector<ParameterRow> current;
};

}  // namespace kavo

/*
 * Serves the rows of a parameter tab to QML as a flat list. Each update arrives as a complete new
 * list; setRows splices it into the held one by identity, then refreshes the rows whose other
 * values differ. Views read the values through data, under the names that roleNames gives.
 */
#include "kavo/ui/coord/system/ParameterRows.h"

namespace kavo {

int ParameterRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant ParameterRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const ParameterRow& row = current[size_t(index.row())];
  switch (role) {
    case KeyRole:
      return row.key;
    case KindRole:
      return row.kind;
    case LabelRole:
      return row.label;
    case TextRole:
      return row.text;
    case HintRole:
      return row.hint;
    case EnabledRole:
      return row.enabled;
    case CheckedRole:
      return row.checked;
    case MaxRole:
      return row.max;
    case LocateRole:
      return row.locate;
    case EntriesRole:
      return row.entries;
    case EntryIndexRole:
      return row.entryIndex;
    case IdentityRole:
      return row.identity;
    default:
      return {};
  }
}

QHash<int, QByteArray> ParameterRows::roleNames() const {
  return {{KeyRole, "key"},
          {KindRole, "kind"},
          {LabelRole, "label"},
          {TextRole, "text"},
          {HintRole, "hint"},
          {EnabledRole, "rowEnabled"},
          {CheckedRole, "checked"},
          {MaxRole, "maxValue"},
          {LocateRole, "locate"},
          {EntriesRole, "entries"},
          {EntryIndexRole, "entryIndex"},
          {IdentityRole, "identity"}};
}

int ParameterRows::indexOf(const QString& key) const {
  for (size_t i = 0; i < current.size(); ++i) {
    if (current[i].key == key) return int(i);
  }
  return -1;
}

void ParameterRows::setRows(std::vector<ParameterRow> next) {
  if (next == current) return;
  // The rows that keep their identity at both ends stay; the middle is replaced.
  size_t head = 0;
  while (head < current.size() && head < next.size() &&
         current[head].identity == next[head].identity) {
    ++head;
  }
  // The bounds keep the tail from overlapping the head: when a, a becomes a, head is 1 and tail
  // stays 0, so just row 1 is removed.
  size_t tail = 0;
  while (tail < current.size() - head && tail < next.size() - head &&
         current[current.size() - 1 - tail].identity == next[next.size() - 1 - tail].identity) {
    ++tail;
  }
  const int oldCount = count();
  // From a, b, c, d to a, x, d both head and tail are 1: rows 1 to 2 go, then x comes in as row 1.
  const size_t removeEnd = current.size() - tail;
  if (removeEnd > head) {
    beginRemoveRows({}, int(head), int(removeEnd) - 1);
    current.erase(current.begin() + long(head), current.begin() + long(removeEnd));
    endRemoveRows();
  }
  const size_t insertEnd = next.size() - tail;
  if (insertEnd > head) {
    beginInsertRows({}, int(head), int(insertEnd) - 1);
    current.insert(current.begin() + long(head), next.begin() + long(head),
                   next.begin() + long(insertEnd));
    endInsertRows();
  }
  // Both lists now have the same length and identities, so rows can be compared by index; inserted
  // rows already match and send nothing.
  for (size_t i = 0; i < current.size(); ++i) {
    if (!(current[i] == next[i])) {
      current[i] = next[i];
      emit dataChanged(index(int(i)), index(int(i)));
    }
  }
  // Replacing rows by an equal number leaves the count as it was and sends no signal.
  if (oldCount != count()) emit countChanged();
}

}  // namespace kavo

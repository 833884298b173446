/*
 * Mirrors the bloc's lines in `shown` and announces the difference between the mirror and each new
 * state as row changes. The view reads rows from the mirror, never from the bloc, so `shown` may
 * change only between the matching begin and end calls.
 */
#include "kavo/ui/status/rtk_data/RtkDataModel.h"

#include <algorithm>

namespace kavo {
namespace {

// How many leading rows of `before` are gone in `after`, when `after` is `before` with none or
// one row dropped at the front and rows added at the end (what one new line does); -1 when
// it is not.
qsizetype droppedAtFront(const QStringList& before, const QStringList& after) {
  // Tries no drop first, then one. From a, b, c to b, c, d the first comparison fails at a, the
  // second matches b, c and gives 1.
  for (qsizetype dropped = 0; dropped <= std::min<qsizetype>(1, before.size()); ++dropped) {
    const qsizetype kept = before.size() - dropped;
    if (kept > after.size()) continue;
    if (std::equal(before.begin() + dropped, before.end(), after.begin())) return dropped;
  }
  return -1;
}

}  // namespace

RtkDataModel::RtkDataModel(std::unique_ptr<RtkDataBloc> bloc, QObject* parent)
    : QAbstractListModel(parent), controller(std::move(bloc)) {
  shown = controller->state().lines;
  states = controller->listenState([this](const RtkDataState& state) { apply(state.lines); });
}

RtkDataModel::~RtkDataModel() {
  // The listener captures `this`, so it is cancelled before the controller closes.
  states.cancel();
  controller->close();
}

int RtkDataModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant RtkDataModel::data(const QModelIndex& index, int role) const {
  if (role != TextRole || !index.isValid() || index.row() >= shown.size()) return {};
  return shown.at(index.row());
}

QHash<int, QByteArray> RtkDataModel::roleNames() const {
  return {{TextRole, "text"}};
}

void RtkDataModel::longPressStarted() {
  setFollowing(false);
}

void RtkDataModel::longPressEnded() {
  setFollowing(true);
}

void RtkDataModel::apply(const QStringList& next) {
  const qsizetype dropped = droppedAtFront(shown, next);
  if (dropped < 0) {
    beginResetModel();
    shown = next;
    endResetModel();
  } else {
    if (dropped > 0) {
      // Row ranges include both ends, so one dropped row is 0 to 0.
      beginRemoveRows({}, 0, static_cast<int>(dropped - 1));
      shown.remove(0, dropped);
      endRemoveRows();
    }
    // Counted after the removal: a full list of 999 is down to 998 here, and the new line becomes
    // row 998.
    const qsizetype kept = shown.size();
    if (next.size() > kept) {
      beginInsertRows({}, static_cast<int>(kept), static_cast<int>(next.size() - 1));
      shown.append(next.mid(kept));
      endInsertRows();
    }
  }
  // Sent for every new state, even when a full list drops one line, gains one and keeps its count.
  Q_EMIT countChanged();
  if (following) Q_EMIT scrollToEnd();
}

void RtkDataModel::setFollowing(bool value) {
  if (following == value) return;
  following = value;
  Q_EMIT autoScrollChanged();
}

}  // namespace kavo

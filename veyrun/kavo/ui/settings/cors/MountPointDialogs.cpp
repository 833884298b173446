/*
 * Holds the contents of two selection dialogs and turns their rows into maps for QML. The
 * source-table dialog works on a fixed list given at construction; the history dialog reads its
 * own cubit's state on every rows() call. A tap updates the chosen entry, signals the view, then
 * tells the owner. Indices from QML are checked against the current list, and one out of range is
 * ignored.
 */
#include "kavo/ui/settings/cors/MountPointDialogs.h"

#include <QVariantMap>

#include "kavo/ui/settings/cors/MountPointText.h"

namespace kavo {

MountPointSelectContentState::MountPointSelectContentState(
    QList<MountPointInfo> rows, std::optional<MountPointInfo> selected,
    std::function<void(const MountPointInfo&)> onSelect, QObject* parent)
    : QObject(parent),
      all(std::move(rows)),
      chosen(std::move(selected)),
      onSelect(std::move(onSelect)) {}

// The whole record is compared, not just the mount point, so rows sharing a name but differing
// elsewhere are not both marked.
QVariantList MountPointSelectContentState::rows() const {
  QVariantList out;
  for (const MountPointInfo& row : all) {
    out.append(QVariantMap{{QStringLiteral("title"), MountPointText::title(row)},
                           {QStringLiteral("detail"), MountPointText::detail(row)},
                           {QStringLiteral("selected"), chosen && *chosen == row}});
  }
  return out;
}

// The view is signalled before the owner's callback runs, so the new mark is in place by then. An
// empty callback is allowed.
void MountPointSelectContentState::tap(int index) {
  if (index < 0 || index >= all.size()) return;
  chosen = all.at(index);
  Q_EMIT selectedChanged();
  if (onSelect) onSelect(*chosen);
}

MountPointHistorySelectContentState::MountPointHistorySelectContentState(
    KavoConfigManager& configs, QString selected, std::function<void(const QString&)> onSelect,
    QObject* parent)
    : QObject(parent), cubit(configs), chosen(std::move(selected)), onSelect(std::move(onSelect)) {
  // Listening starts before the load is requested, so the first list cannot arrive unnoticed.
  // Until then rows() is empty.
  states = cubit.listenState([this](const std::vector<MountPointHistory>&) { Q_EMIT changed(); });
  cubit.getHistories();
}

// Closes the cubit while the members its listener uses still exist.
MountPointHistorySelectContentState::~MountPointHistorySelectContentState() {
  cubit.close();
}

// Selection and confirmation are matched by name, not position. If "MP1" awaits confirmation in
// row 0 and a reload puts a newer record above it, the mark follows it to row 1.
QVariantList MountPointHistorySelectContentState::rows() const {
  QVariantList out;
  for (const MountPointHistory& history : cubit.state()) {
    out.append(
        QVariantMap{{QStringLiteral("name"), history.name},
                    {QStringLiteral("time"),
                     history.saveTime ? historyTimeText(*history.saveTime) : QStringLiteral("--")},
                    {QStringLiteral("selected"), history.name == chosen},
                    {QStringLiteral("confirming"), confirming.contains(history.name)}});
  }
  return out;
}

void MountPointHistorySelectContentState::tap(int index) {
  const auto& all = cubit.state();
  if (index < 0 || index >= static_cast<int>(all.size())) return;
  chosen = all.at(index).name;
  Q_EMIT changed();
  if (onSelect) onSelect(chosen);
}

// Toggles the strip for the whole list; confirmations already open are kept.
void MountPointHistorySelectContentState::longPress() {
  strip = !strip;
  Q_EMIT changed();
}

void MountPointHistorySelectContentState::askDelete(int index) {
  const auto& all = cubit.state();
  if (index < 0 || index >= static_cast<int>(all.size())) return;
  // The check keeps a name from being listed twice when the same row is asked again.
  if (!confirming.contains(all.at(index).name)) confirming.append(all.at(index).name);
  Q_EMIT changed();
}

void MountPointHistorySelectContentState::cancelDelete(int index) {
  const auto& all = cubit.state();
  if (index < 0 || index >= static_cast<int>(all.size())) return;
  confirming.removeAll(all.at(index).name);
  Q_EMIT changed();
}

void MountPointHistorySelectContentState::confirmDelete(int index) {
  const auto& all = cubit.state();
  if (index < 0 || index >= static_cast<int>(all.size())) return;
  // A copy, because the list it comes from is the cubit's state, which the reload after the
  // removal replaces.
  const QString name = all.at(index).name;
  confirming.removeAll(name);
  cubit.removeHistory(name);
}

}  // namespace kavo

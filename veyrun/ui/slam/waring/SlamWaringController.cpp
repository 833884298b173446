/*
 * Merges the separate reports of the two sources into one flat list, which feeds both the list
 * model and the getters for the first warning. Each report replaces one group's entry, and the
 * flat list is then rebuilt from all groups. The model is refreshed before the signal goes out, so
 * a slot on it reads matching data everywhere.
 */
#include "ui/slam/waring/SlamWaringController.h"

#include <algorithm>

#include "ui/slam/waring/WaringSources.h"

namespace veyrun {

SlamWaringController::SlamWaringController(WaringSources& sources, QObject* parent)
    : QObject(parent), sources(sources) {}

SlamWaringController::~SlamWaringController() {
  // The sources keep a bare pointer to this listener, so it must leave them before it is gone;
  // after an earlier onClose this does nothing.
  onClose();
}

void SlamWaringController::onInit() {
  // The sources do not check for duplicates: registering twice would deliver each report twice.
  if (registered) return;
  registered = true;
  sources.odometry().addListener(*this);
  sources.device().addListener(*this);
}

void SlamWaringController::onClose() {
  if (!registered) return;
  registered = false;
  sources.odometry().removeListener(*this);
  sources.device().removeListener(*this);
}

void SlamWaringController::onUpdated(WaringGroup group, const WaringList& warings) {
  auto entry = std::find_if(byGroup.begin(), byGroup.end(),
                            [group](const auto& kept) { return kept.first == group; });
  if (entry == byGroup.end()) {
    byGroup.emplace_back(group, WaringList{});
    entry = std::prev(byGroup.end());
  }
  // Every report brings new objects, so the group's list becomes the reported one.
  entry->second = warings;
  all.clear();
  for (const auto& [kept, list] : byGroup) all.insert(all.end(), list.begin(), list.end());
  model.setWarings(all);
  emit waringsChanged();
}

QString SlamWaringController::firstTitle() const {
  return all.empty() ? QString() : all.front()->titleText();
}

bool SlamWaringController::firstTitleRich() const {
  return !all.empty() && all.front()->isTitleRich();
}

QColor SlamWaringController::firstColor() const {
  return all.empty() ? QColor(Qt::transparent) : waringLevelColor(all.front()->level());
}

}  // namespace veyrun

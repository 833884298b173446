/*
 * Keeps a capped log of relayed text in arrival order. onInit hands this object to the subscriber,
 * whose connection then feeds addRtkData until onClose cuts it. A new entry is added to a copy of
 * the state, and setState signals only when the copy differs.
 */
#include "ui/settings/rtk/SlamRtkDataController.h"

namespace veyrun {

SlamRtkDataController::SlamRtkDataController(Subscribe subscribe, Clock clock, QObject* parent)
    : QObject(parent), subscribe(std::move(subscribe)), clock(std::move(clock)) {}

SlamRtkDataController::~SlamRtkDataController() {
  onClose();
}

void SlamRtkDataController::onInit() {
  if (subscription || !subscribe) return;
  subscription = subscribe(*this);
}

void SlamRtkDataController::onClose() {
  if (subscription) QObject::disconnect(subscription);
  subscription = {};
}

void SlamRtkDataController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit rtkDataChanged();
}

QStringList SlamRtkDataController::entries() const {
  QStringList newestFirst(state.data.crbegin(), state.data.crend());
  return newestFirst;
}

void SlamRtkDataController::addRtkData(const QString& text) {
  State next = state;
  QStringList& data = next.data;
  // Trimming comes before the append, so 101 stored entries drop to 100 and the new one makes 101
  // again.
  if (data.size() > keptBeforeAppend) data.remove(0, data.size() - keptBeforeAppend);
  data.append(QLatin1Char('[') +
              clock().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
              QStringLiteral("]\n") + text);
  setState(std::move(next));
}

}  // namespace veyrun

/*
 * Keeps a screen's device pointer current by reading it again on either repository signal, before
 * deviceChanged goes out, so listeners already see the new one.
 */
#include "slam/controllers/SlamMixin.h"

#include "slam/controllers/SlamRepository.h"

namespace veyrun {

SlamMixin::SlamMixin(SlamRepository& repository, QObject* parent)
    : QObject(parent), repository(repository), current(repository.currentDevice()) {
  connect(&repository, &SlamRepository::currentDeviceChanged, this, &SlamMixin::follow);
  connect(&repository, &SlamRepository::changed, this, &SlamMixin::follow);
}

void SlamMixin::follow() {
  current = repository.currentDevice();
  emit deviceChanged();
}

}  // namespace veyrun

#include "ui/slam/settings/SlamSettingsController.h"

namespace veyrun {
namespace {

// Outlives every menu: the last page chosen in this run of the app.
int& shownPage() {
  static int page = SlamSettingsController::regularPage;
  return page;
}

}  // namespace

int SlamSettingsController::page() const {
  return shownPage();
}

void SlamSettingsController::toPage(int index) {
  if (index < 0 || index >= pageCount() || index == shownPage()) return;
  shownPage() = index;
  emit pageChanged();
}

void SlamSettingsController::resetForTests() {
  shownPage() = regularPage;
}

}  // namespace veyrun

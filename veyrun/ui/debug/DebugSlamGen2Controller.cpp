/*
 * Runs the command page of the repository's current scanner. One fixed table of items feeds the
 * QML list and is also what a press is looked up in, by index. Requests are coroutines that hold
 * their scanner by shared pointer and end in a toast. The status view is made asynchronously and
 * taken only if its scanner is still the one shown. The device sheet works on a snapshot of the
 * known scanners, and a pick goes through the repository, whose change signal leads back to
 * follow().
 */
#include "ui/debug/DebugSlamGen2Controller.h"

#include <algorithm>

#include <QVariantMap>

#include "app/Messages.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

// commandItems() hands these to QML in this order and pressItem() gets the index back, headings
// counted: index 3 is the start-work button. The two numbers of a control item are its actionType
// and param, so "关机" sends 14 and 1.
const std::vector<DebugSlamGen2Controller::Item>& DebugSlamGen2Controller::items() {
  using K = ItemKind;
  using A = Action;
  static const std::vector<Item> all{
      {K::heading, "WIFI设置"},
      {K::button, "WIFI设置", A::wifiConfig},
      {K::heading, "工作控制"},
      {K::button, "开始工作", A::startWork},
      {K::button, "结束工作", A::endWork},
      {K::button, "记录控制点", A::recordPoint},
      {K::heading, "电源控制"},
      {K::button, "关机", A::control, 14, 1},
      {K::button, "强制运行且不记录", A::control, 14, 3},
      {K::button, "停止运行,电机卸力", A::control, 14, 4},
      {K::button, "设备断电", A::control, 25, 6},
      {K::button, "设备重启", A::control, 25, 11},
      {K::heading, "电机控制"},
      {K::button, "电机开始运行", A::control, 20, 1},
      {K::button, "电机卸力", A::control, 20, 2},
      {K::button, "电机锁住", A::control, 20, 3},
      {K::button, "电机测试运行", A::control, 20, 4},
      {K::button, "电机断电", A::control, 20, 6},
      {K::button, "光栅对准", A::control, 20, 50},
      {K::heading, "Lidar控制"},
      {K::button, "打开lidar电源", A::control, 25, 1},
      {K::button, "关闭lidar电源", A::control, 25, 2},
      {K::heading, "SSD控制"},
      // The pair that formats the SSD is not known; the lidar's power pair is not sent for it.
      {K::button, "格式化SSD", A::none},
  };
  return all;
}

SlamDeviceList DebugSlamGen2Controller::sheetOrder(const SlamDeviceList& devices) {
  SlamDeviceList ordered = devices;
  // The stable partition keeps the given order inside both groups: offline A, connected B, offline
  // C, connected D becomes B, D, A, C.
  std::stable_partition(ordered.begin(), ordered.end(), [](const SlamDevicePtr& device) {
    return device && device->isConnected();
  });
  return ordered;
}

DebugSlamGen2Controller::DebugSlamGen2Controller(DebugSlamGen2Deps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  // Uses this->deps because the parameter of the same name has been moved from. The signal reports
  // later changes only, so follow() is called once by hand for the scanner that is current
  // already.
  connect(&this->deps.repository, &SlamRepository::currentDeviceChanged, this,
          &DebugSlamGen2Controller::follow);
  follow();
}

void DebugSlamGen2Controller::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void DebugSlamGen2Controller::follow() {
  const SlamDevicePtr current = deps.repository.currentDevice();
  // For an unchanged scanner the view is kept if it is there, if it is still being made, or if the
  // scanner is not second-generation and so gets none. Otherwise it is dropped and made anew, so a
  // load that came back empty is tried again at the next call.
  const bool keep =
      current == state.shown && (state.status || loadingFor == current ||
                                 dynamic_cast<SlamSeries2nd*>(current.get()) == nullptr);
  State next = state;
  next.shown = current;
  if (!keep) next.status.reset();
  setState(std::move(next));
  // Comes after setState() because series2nd() looks at state.shown, which must already be the new
  // scanner.
  if (!keep && series2nd() && deps.statusView) static_cast<void>(loadStatus(state.shown));
}

OwnedTask<> DebugSlamGen2Controller::loadStatus(std::shared_ptr<SlamDevice> device) {
  // Set before the first suspension, so that a second follow() for the same scanner, as at the end
  // of pickDevice(), finds the load under way and starts no other.
  loadingFor = device;
  std::unique_ptr<QObject> made = co_await deps.statusView(device);
  // Cleared only while it still names this load's scanner; a newer load may have put its own
  // there.
  if (loadingFor == device) loadingFor.reset();
  // Another scanner became current meanwhile.
  if (state.shown != device || !made) co_return;
  State next = state;
  next.status = std::move(made);
  setState(std::move(next));
}

SlamDevice* DebugSlamGen2Controller::deviceObject() const {
  return state.shown.get();
}

bool DebugSlamGen2Controller::showsCommands() const {
  return series2nd() != nullptr;
}

SlamSeries2nd* DebugSlamGen2Controller::series2nd() const {
  return dynamic_cast<SlamSeries2nd*>(state.shown.get());
}

QVariantList DebugSlamGen2Controller::commandItems() const {
  QVariantList list;
  for (const Item& item : items()) {
    // A heading goes out as not enabled, and so does a button whose action is none, like the last
    // item.
    list << QVariantMap{
        {QStringLiteral("heading"), item.kind == ItemKind::heading},
        {QStringLiteral("label"), QString::fromUtf8(item.label)},
        {QStringLiteral("enabled"), item.kind == ItemKind::button && item.action != Action::none},
    };
  }
  return list;
}

QVariantList DebugSlamGen2Controller::rowsOf(const SlamDeviceList& devices) {
  QVariantList rows;
  for (const SlamDevicePtr& device : devices) {
    rows << QVariantMap{{QStringLiteral("online"), device->isConnected()},
                        {QStringLiteral("status"),
                         device->isConnected() ? QStringLiteral("在线") : QStringLiteral("离线")},
                        {QStringLiteral("sn"), device->sn.value_or(QString())}};
  }
  return rows;
}

void DebugSlamGen2Controller::back() {
  deps.navigator.pop();
}

void DebugSlamGen2Controller::pressItem(int index) {
  // The index comes from QML; a negative one would turn into a huge value in the cast below.
  if (index < 0 || index >= static_cast<int>(items().size())) return;
  const Item& item = items()[static_cast<std::size_t>(index)];
  switch (item.action) {
    case Action::wifiConfig:
      // The dialog shows the settings of the shown scanner, so without one the press does nothing.
      if (state.shown) {
        State next = state;
        next.wifiShown = true;
        setState(std::move(next));
      }
      return;
    case Action::startWork:
      static_cast<void>(startWork());
      return;
    case Action::endWork:
      static_cast<void>(endWork());
      return;
    case Action::recordPoint:
      static_cast<void>(recordPoint());
      return;
    case Action::control:
      static_cast<void>(controlByType(item.actionType, item.param));
      return;
    case Action::none:
      return;
  }
}

void DebugSlamGen2Controller::toastOutcome(bool succeeded) {
  deps.toasts.showToast(
      succeeded
          ? Messages::text(QStringLiteral("operationSucceeded"), QStringLiteral("Succeed!"))
          : Messages::text(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!")));
}

OwnedTask<> DebugSlamGen2Controller::controlByType(int actionType, int param) {
  // This copy keeps the scanner alive across the await even if another one is picked meanwhile;
  // the raw pointer below relies on it. Without a second-generation scanner it ends with no toast.
  const SlamDevicePtr device = state.shown;
  auto* scanner = dynamic_cast<SlamSeries2nd*>(device.get());
  if (!scanner) co_return;
  const ResultData answer = co_await scanner->api().controlByType(actionType, param);
  toastOutcome(answer.isSuccess());
}

OwnedTask<> DebugSlamGen2Controller::startWork() {
  const SlamDevicePtr device = state.shown;
  if (!device) co_return;
  const ControlResult<bool> started = co_await device->startWork();
  // An answer without a value and an answer of false both give the failure toast.
  toastOutcome(started && *started);
}

OwnedTask<> DebugSlamGen2Controller::endWork() {
  const SlamDevicePtr device = state.shown;
  if (!device) co_return;
  const ControlResult<bool> stopped = co_await device->stopWork();
  toastOutcome(stopped && *stopped);
}

OwnedTask<> DebugSlamGen2Controller::recordPoint() {
  const SlamDevicePtr device = state.shown;
  if (!device) co_return;
  const ControlResult<bool> recorded = co_await device->recordPoint();
  toastOutcome(recorded && *recorded);
}

void DebugSlamGen2Controller::openDeviceSheet() {
  State next = state;
  next.sheetShown = true;
  next.sheetDevices = sheetOrder(deps.repository.deviceStore().deviceList());
  next.sheetRows = rowsOf(next.sheetDevices);
  setState(std::move(next));
  // Must follow setState(), because it reads sheetShown and sheetDevices from state.
  watchSheetDevices();
}

void DebugSlamGen2Controller::watchSheetDevices() {
  // Old connections go first, or opening the sheet again would leave several on one scanner.
  for (const auto& watch : sheetWatches) disconnect(watch);
  sheetWatches.clear();
  if (!state.sheetShown) return;
  // The status texts are live; the order is the one taken when the sheet opened.
  for (const SlamDevicePtr& device : state.sheetDevices) {
    sheetWatches.push_back(connect(device.get(), &SlamDevice::connectStateChanged, this, [this] {
      State next = state;
      next.sheetRows = rowsOf(state.sheetDevices);
      setState(std::move(next));
    }));
  }
}

void DebugSlamGen2Controller::closeWifi() {
  State next = state;
  next.wifiShown = false;
  setState(std::move(next));
}

void DebugSlamGen2Controller::closeDeviceSheet() {
  State next = state;
  next.sheetShown = false;
  next.sheetDevices.clear();
  next.sheetRows.clear();
  setState(std::move(next));
  // With sheetShown now false this only drops the connections.
  watchSheetDevices();
}

void DebugSlamGen2Controller::pickDevice(int row) {
  if (row < 0 || row >= state.sheetDevices.size()) return;
  // Copied before closeDeviceSheet() empties the list it comes from.
  const SlamDevicePtr picked = state.sheetDevices.at(row);
  closeDeviceSheet();
  deps.repository.setCurrentDevice(picked);
  // The subscription stored it; the page rebuilds in any case.
  follow();
}

}  // namespace veyrun

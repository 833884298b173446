#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDeviceStore.h"
#include "slam/status_dialog/SlamStatusMainController.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class ConnectionController;
class Navigator;
class SlamRepository;
class SlamSeries2nd;
class ToastService;

struct DebugSlamGen2Deps {
  SlamRepository& repository;
  ConnectionController& connection;
  ToastService& toasts;
  Navigator& navigator;
  // The started status view of a second-generation scanner; none shows no status view.
  std::function<QCoro::Task<std::unique_ptr<QObject>>(std::shared_ptr<SlamDevice>)> statusView{};
};

// The command page of a second-generation scanner: the current scanner's requests one by one,
// with "Succeed!" only for an answer that reports success, and the sheet that picks another
// known scanner. UI thread only; the deps outlive it.
class DebugSlamGen2Controller : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DiagnosticsPages for the command page")
  Q_PROPERTY(veyrun::SlamDevice* device READ deviceObject NOTIFY stateChanged)
  Q_PROPERTY(bool showsCommands READ showsCommands NOTIFY stateChanged)
  Q_PROPERTY(veyrun::work::SlamStatusMainController* statusMain READ statusMain NOTIFY stateChanged)
  Q_PROPERTY(QVariantList commandItems READ commandItems CONSTANT)
  Q_PROPERTY(bool sheetShown READ sheetShown NOTIFY stateChanged)
  Q_PROPERTY(QVariantList sheetRows READ sheetRows NOTIFY stateChanged)
  // The dialog over the page holding the shown scanner's Wi-Fi settings.
  Q_PROPERTY(bool wifiShown READ wifiShown NOTIFY stateChanged)

 public:
  enum class ItemKind { heading, button };
  enum class Action { wifiConfig, startWork, endWork, recordPoint, control, none };
  struct Item {
    ItemKind kind;
    const char* label;
    Action action = Action::none;
    int actionType = 0;
    int param = 0;
  };
  // The 24 items under the status view, in order.
  [[nodiscard]] static const std::vector<Item>& items();
  // Connected scanners first, each group in the given order.
  [[nodiscard]] static SlamDeviceList sheetOrder(const SlamDeviceList& devices);

  explicit DebugSlamGen2Controller(DebugSlamGen2Deps deps, QObject* parent = nullptr);

  [[nodiscard]] SlamDevice* deviceObject() const;
  [[nodiscard]] bool showsCommands() const;
  [[nodiscard]] work::SlamStatusMainController* statusMain() const {
    return qobject_cast<work::SlamStatusMainController*>(state.status.get());
  }
  [[nodiscard]] QVariantList commandItems() const;
  [[nodiscard]] bool sheetShown() const { return state.sheetShown; }
  // {online, sn} per row, in sheet order.
  [[nodiscard]] QVariantList sheetRows() const { return state.sheetRows; }
  [[nodiscard]] bool wifiShown() const { return state.wifiShown; }

  Q_INVOKABLE void back();
  Q_INVOKABLE void pressItem(int index);
  Q_INVOKABLE void openDeviceSheet();
  Q_INVOKABLE void closeDeviceSheet();
  Q_INVOKABLE void closeWifi();
  // Makes the row's scanner current for the whole app and closes the sheet.
  Q_INVOKABLE void pickDevice(int row);

  // Each completes after its toast.
  OwnedTask<> controlByType(int actionType, int param);
  OwnedTask<> startWork();
  OwnedTask<> endWork();
  OwnedTask<> recordPoint();

 signals:
  void stateChanged();

 private:
  struct State {
    SlamDevicePtr shown;
    std::shared_ptr<QObject> status;
    bool sheetShown = false;
    // The sheet's scanners in the order taken when it opened, and their live rows.
    SlamDeviceList sheetDevices;
    QVariantList sheetRows;
    bool wifiShown = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  [[nodiscard]] static QVariantList rowsOf(const SlamDeviceList& devices);
  void follow();
  OwnedTask<> loadStatus(std::shared_ptr<SlamDevice> device);
  void watchSheetDevices();
  [[nodiscard]] SlamSeries2nd* series2nd() const;
  void toastOutcome(bool succeeded);

  DebugSlamGen2Deps deps;
  SlamDevicePtr loadingFor;
  std::vector<QMetaObject::Connection> sheetWatches;
  State state;
};

}  // namespace veyrun

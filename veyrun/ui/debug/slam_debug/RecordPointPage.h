#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "slam/controllers/SlamDeviceStore.h"
#include "ui/slam/StaticCountDownSource.h"

// The controls' type the property hands to QML.
Q_MOC_INCLUDE("ui/slam/control_point/SlamRecordPointControls.h")

namespace veyrun {

class OvDialog;
class RecordPointController;
class SlamRecordPointControls;
class TimerSource;
class ToastService;

// The control-point page of the debug menu: the work page's control-point controls, live
// table and static count-down for the scanner current when it opened. Without one it has
// nothing and polls nothing. UI thread only; the services outlive it.
class RecordPointPage : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DiagnosticsPages for the control-point page")
  Q_PROPERTY(bool hasDevice READ hasDevice CONSTANT)
  Q_PROPERTY(veyrun::SlamRecordPointControls* controls READ controls CONSTANT)
  Q_PROPERTY(veyrun::StaticCountDownSource* countDowns READ countDowns CONSTANT)

 public:
  RecordPointPage(SlamDevicePtr device, TimerSource& timers, ToastService& toasts,
                  OvDialog& dialogs, QObject* parent = nullptr);
  ~RecordPointPage() override;

  [[nodiscard]] bool hasDevice() const { return device != nullptr; }
  // Null without a scanner.
  [[nodiscard]] SlamRecordPointControls* controls() const { return controlsState.get(); }
  // Where the static count-down panel gets the count-down of each showing.
  [[nodiscard]] StaticCountDownSource* countDowns() { return &countDownSource; }
  // A new table of the live points for the page's list; the list controller owns it.
  Q_INVOKABLE QObject* openPointTable();

 private:
  SlamDevicePtr device;
  StaticCountDownSource countDownSource;
  std::unique_ptr<RecordPointController> list;
  std::unique_ptr<SlamRecordPointControls> controlsState;
};

}  // namespace veyrun

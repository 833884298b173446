#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "slam/controllers/SlamDeviceStore.h"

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
  Q_PROPERTY(QObject* controls READ controlsObject CONSTANT)

 public:
  RecordPointPage(SlamDevicePtr device, TimerSource& timers, ToastService& toasts,
                  OvDialog& dialogs, QObject* parent = nullptr);
  ~RecordPointPage() override;

  [[nodiscard]] bool hasDevice() const { return device != nullptr; }
  [[nodiscard]] QObject* controlsObject() const;
  // A new table of the live points for the page's list; the list controller owns it.
  Q_INVOKABLE QObject* openPointTable();

  // One showing of the static count-down; its panel closes it.
  Q_INVOKABLE QObject* create();

 private:
  SlamDevicePtr device;
  TimerSource& timers;
  std::unique_ptr<RecordPointController> list;
  std::unique_ptr<SlamRecordPointControls> controlsState;
};

}  // namespace veyrun

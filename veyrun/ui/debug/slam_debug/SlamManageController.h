#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDeviceStore.h"

namespace veyrun {

class Navigator;
class Preferences;
class SlamRepository;
class ToastService;

struct SlamManageDeps {
  SlamRepository& repository;
  ToastService& toasts;
  Navigator& navigator;
  Preferences& preferences;
  // The floating photo-transfer status over the current screen; none shows nothing.
  std::function<void()> showFloatingStatus{};
  // The RTK data page and the job configuration of a scanner; none opens nothing.
  std::function<void(SlamDevicePtr)> openRtkData{};
  std::function<void(SlamDevicePtr)> openJobConfig{};
};

// The service shortcuts of the scanner debug menu: a sample scanner, and the work page of the
// first known scanner without the usual checks. The state changes are the app's own record
// only; nothing is asked of the scanner for them. UI thread only; the deps outlive it.
class SlamManageController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DiagnosticsPages for the scanner debug menu")

 public:
  explicit SlamManageController(SlamManageDeps deps, QObject* parent = nullptr);

  // The sample provisioning text with the stored access-point password. Never logged.
  [[nodiscard]] QString sampleText() const;

  Q_INVOKABLE void addDevice() { static_cast<void>(addSampleDevice()); }
  Q_INVOKABLE void standBy();
  Q_INVOKABLE void directWork();
  Q_INVOKABLE void connectOnly();
  Q_INVOKABLE void rtkData();
  Q_INVOKABLE void jobConfig();

  QCoro::Task<> addSampleDevice();
  // Opens the work page of the scanner on the app's navigator.
  void connectDirect(const SlamDevicePtr& device);

 private:
  [[nodiscard]] SlamDevicePtr firstKnown() const;

  SlamManageDeps deps;
};

}  // namespace veyrun

#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "kavo/rtk/core/NtripSourceGetter.h"
#include "widgets/EngineProvided.h"

// The form the factory hands to QML.
Q_MOC_INCLUDE("ui/settings/rtk/CorsSettingForm.h")

class QQmlContext;

namespace kavo {
class KavoConfigManager;
class ModalLayer;
}  // namespace kavo

namespace veyrun {

class CorsSettingFormState;
class Navigator;
class SecureStore;
class SlamApi;
class SlamDevice;
class TimerSource;
class ToastService;

// The scanner the "/settings/rtk" route was last opened with; null before, or once it is gone.
[[nodiscard]] SlamDevice* settingsDevice();

// How the form reaches the scanner of a page.
struct RtkScannerAccess {
  SlamApi& api;
  std::function<bool()> isConnected;
  // The scanner the status panel reads; may be null.
  SlamDevice* device = nullptr;
};

struct RtkSettingsPagesDeps {
  // Looked up when a form is made: the module's services come up after the shell.
  std::function<kavo::KavoConfigManager&()> configs;
  std::function<SecureStore&()> oldAccounts;
  std::function<ToastService&()> toasts;
  std::function<kavo::ModalLayer&()> modal;
  Navigator& navigator;
  TimerSource& timers;
  // The scanner behind a page's device object; none for an object that is no scanner.
  std::function<std::optional<RtkScannerAccess>(QObject* device)> scannerOf;
  // The status panel's controller of a scanner, parented to the form; may be empty.
  std::function<QObject*(SlamDevice* device, QObject* parent)> makeStatus = {};
  // The folder holding "kavo/", for the module's add-server page.
  QUrl kavoRoot = QUrl(QStringLiteral("qrc:/"));
  kavo::NtripSourceSettings ntrip = {};
};

// Makes the RTK settings page's form for a scanner (QML's singleton `RtkSettingsPages`). UI
// thread only; the navigator and timers outlive it.
class RtkSettingsPages : public QObject, public EngineProvided<RtkSettingsPages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit RtkSettingsPages(RtkSettingsPagesDeps deps, QObject* parent = nullptr);

  [[nodiscard]] static QUrl pageUrl();
  // Registers "/settings/rtk" for a scanner argument, which becomes `settingsDevice`.
  static void registerRoute();

  // The form of `device`, owned by `owner`; null for an object that is no scanner.
  Q_INVOKABLE veyrun::CorsSettingFormState* form(QObject* device, QObject* owner);
  Q_INVOKABLE void back();

 private:
  RtkSettingsPagesDeps deps;
};

// The API service and connection state of a SlamDevice; none for another object.
[[nodiscard]] std::optional<RtkScannerAccess> slamScannerAccess(QObject* device);
// The NTRIP status panel's controller of `device` on `timers`, reading from now.
[[nodiscard]] QObject* makeNtripStatus(SlamDevice* device, TimerSource& timers, QObject* parent);

// Registers the route and gives the context's engine `RtkSettingsPages` over the run's services
// and `timers`, which outlive `context`.
void composeRtkSettingsPages(Navigator& navigator, QQmlContext& context, TimerSource& timers);

}  // namespace veyrun

/*
 * Keeps a dialog header around a body that comes and goes: rebuild reads the connection, makes or
 * drops the SlamStatusMainController and emits changed so that the getters are read again. onInit
 * starts the calibration and version reads, whose results lead back to rebuild. onClose sets
 * closed before it stops anything, and rebuild, readVersion and the retry test that flag, so a
 * late answer cannot bring the body back.
 */
#include "slam/status_dialog/SlamGen2StatusController.h"

#include <QPointer>

#include "slam/controllers/SlamSeries2nd.h"
#include "slam/status_dialog/CalibVersionRead.h"
#include "slam/status_dialog/SlamStatusMainController.h"
#include "slam/status_dialog/StatusFormat.h"
#include "slam/status_dialog/StatusInfo.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun::work {
namespace {

constexpr std::chrono::milliseconds versionRetryAfter{2000};

}  // namespace

// calib is given this->deps because the parameter of the same name has already been moved from.
// This relies on deps being declared before calib, as members are initialised in declaration
// order.
SlamGen2StatusController::SlamGen2StatusController(SlamSeries2nd& device, StatusViewDeps deps,
                                                   bool logEnabled,
                                                   std::function<void(bool)> onLogChanged,
                                                   QObject* parent)
    : QObject(parent),
      device(device),
      deps(std::move(deps)),
      logEnabled(logEnabled),
      onLogChanged(std::move(onLogChanged)),
      calib(new CalibVersionRead(device, this->deps.calib, this->deps.timers, this)) {
  connect(calib, &CalibVersionRead::changed, this, &SlamGen2StatusController::rebuild);
}

SlamGen2StatusController::~SlamGen2StatusController() {
  onClose();
}

void SlamGen2StatusController::onInit() {
  calib->start();
  detach(readVersion());
  rebuild();
}

void SlamGen2StatusController::onClose() {
  if (closed) return;
  closed = true;
  calib->stop();
  if (versionRetry) deps.timers.cancel(*versionRetry);
  versionRetry.reset();
  dropBody();
  emit changed();
}

void SlamGen2StatusController::close() {
  onClose();
  emit closeRequested();
}

OwnedTask<> SlamGen2StatusController::readVersion() {
  const auto answer = co_await device.getVersion();
  if (closed) co_return;
  if (!answer) {
    LogUtils::e(QStringLiteral("SorvikStatus"), QStringLiteral("getVersion"),
                answer.error().detail);
  }
  // The version the device holds decides, not this answer: a failed read is logged but not
  // repeated if a version is already there, and an answer that leaves none is followed by a retry.
  if (!device.version()) {
    versionRetry = deps.timers.startSingleShot(versionRetryAfter, [this] {
      versionRetry.reset();
      if (!closed) detach(readVersion());
    });
    co_return;
  }
  // This looks at the connection again, so the end of a version read can also swap the body.
  rebuild();
}

void SlamGen2StatusController::rebuild() {
  if (closed) return;
  connectedAtBuild = device.isConnected();
  // An existing body is kept while the scanner stays connected, so repeated rebuilds do not reset
  // it. A new one starts with logEnabled, which the callback keeps current, so the choice survives
  // a reconnect.
  if (connectedAtBuild && !body) {
    body =
        std::make_unique<SlamStatusMainController>(device, deps, logEnabled, [this](bool enabled) {
          logEnabled = enabled;
          if (onLogChanged) onLogChanged(enabled);
        });
    body->onInit();
  } else if (!connectedAtBuild) {
    dropBody();
  }
  emit changed();
}

void SlamGen2StatusController::dropBody() {
  if (!body) return;
  // QML may still bind to the view in this turn of the event loop.
  body->onClose();
  // The unique_ptr must give up ownership, or it would delete the object at once and deleteLater
  // would come too late. From here on main returns null.
  body.release()->deleteLater();
}

QString SlamGen2StatusController::title() const {
  return statusText("deviceInfo", "Device Info");
}

QString SlamGen2StatusController::firmwareText() const {
  const auto version = device.version();
  if (!version) return QStringLiteral(" -- ");
  return statusText("deviceInfoFirmwareVersion", "Firmware Version") + QStringLiteral(": v") +
         StatusFormat::firmwareVersion(*version);
}

QString SlamGen2StatusController::calibText() const {
  return statusText("deviceInfoCalib", "Calibration Version") + QStringLiteral(": ") +
         calib->text();
}

QVariantList SlamGen2StatusController::identity() const {
  const StatusSections rows{{.title = {},
                             .children = {
                                 {.title = statusText("deviceInfoId", "ID"),
                                  .value = device.sn.value_or(QString()),
                                  .fullWidth = true},
                                 {.title = statusText("deviceInfoSsid", "SSID"),
                                  .value = device.ssid.value_or(QString()),
                                  .fullWidth = true},
                             }}};
  // Calling an empty std::function throws, so isZh is tested first; unset counts as false.
  return toVariant(rows, deps.isZh && deps.isZh());
}

SlamStatusMainController* SlamGen2StatusController::main() const {
  return body.get();
}

}  // namespace veyrun::work

/*
 * Creates controllers for QML, each wired to the services it needs and parented to the given
 * owner, or to the factory when there is none. Every creation passes through adopt(), which keeps
 * the QML engine from deleting the object.
 */
#include "widgets/ControlFactory.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QVariantMap>

#include "widgets/BrowserController.h"
#include "widgets/NumberStepController.h"
#include "widgets/PageHeaderController.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

Q_LOGGING_CATEGORY(controlFactoryLog, "veyrun.widgets.controls")

ControlFactory::ControlFactory(Services services, QObject* parent)
    : QObject(parent), services(services) {}

QObject* ControlFactory::ownerOr(QObject* owner) {
  // Without an owner the controller lives as long as the factory.
  return owner ? owner : this;
}

template <typename T>
T* ControlFactory::adopt(T* controller) {
  // The owner decides the lifetime, never QML's garbage collector.
  QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
  return controller;
}

// All headers made here share one guard, so a back tap on one also blocks the others until it
// clears.
PageHeaderController* ControlFactory::pageHeader(QObject* owner) {
  return adopt(
      new PageHeaderController(services.pageHeaderGuard, services.navigator, ownerOr(owner)));
}

PageHeaderController* ControlFactory::slamSettingHeader(QObject* owner) {
  return adopt(
      new PageHeaderController(services.slamSettingGuard, services.navigator, ownerOr(owner)));
}

// The toast connection is made before the stepper is returned, so no tip can be emitted unheard.
NumberStepController* ControlFactory::numberStep(const QString& value, bool enabled,
                                                 const QString& disabledTip, QObject* owner) {
  auto* step = adopt(new NumberStepController(value, enabled, disabledTip, ownerOr(owner)));
  showTipsOf(*step);
  return step;
}

BrowserController* ControlFactory::browser(const QString& url, const QString& title,
                                           QObject* owner) {
  return adopt(new BrowserController(services.opener, url, title, ownerOr(owner)));
}

// An argument that is no map converts to an empty one; the browser then gets an empty address and
// cannot open it.
BrowserController* ControlFactory::webView(const QVariant& argument, QObject* owner) {
  const QVariantMap map = argument.toMap();
  qCInfo(controlFactoryLog).noquote() << "showWebView:" << map;
  return browser(map.value(QStringLiteral("url")).toString(),
                 map.value(QStringLiteral("title")).toString(), owner);
}

// With the toast service as context, the connection ends when either side is destroyed, so the
// captured pointer is not used after its object has gone.
void ControlFactory::showTipsOf(NumberStepController& step) {
  ToastService* toasts = &services.toasts;
  connect(&step, &NumberStepController::tip, toasts,
          [toasts](const QString& text) { toasts->showToast(text); });
}

}  // namespace veyrun

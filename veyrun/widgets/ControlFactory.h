#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "widgets/BrowserController.h"
#include "widgets/EngineProvided.h"
#include "widgets/NumberStepController.h"
#include "widgets/PageHeaderController.h"

namespace veyrun {

class BackGuard;
class Navigator;
class ToastService;
class UrlOpener;

// Makes the controllers of the shared controls, wired to the app's services:
// page headers on their shared back guards, steppers whose disabled tip goes
// to the toast layer, and web pages on the browser opener. Pages get it from
// QML; each controller is owned by the item (or object) passed as `owner`.
// Every reference outlives the factory. UI thread only.
class ControlFactory : public QObject, public EngineProvided<ControlFactory> {
  Q_OBJECT

 public:
  struct Services {
    BackGuard& pageHeaderGuard;
    BackGuard& slamSettingGuard;
    Navigator& navigator;
    ToastService& toasts;
    UrlOpener& opener;
  };

  explicit ControlFactory(Services services, QObject* parent = nullptr);

  // The back action of a `PageHeader`, `BaseLayout` or `BackCloseBtn`.
  Q_INVOKABLE veyrun::PageHeaderController* pageHeader(QObject* owner);
  // The back action of a `PageHeaderSlamSetting`: a guard of its own.
  Q_INVOKABLE veyrun::PageHeaderController* slamSettingHeader(QObject* owner);
  Q_INVOKABLE veyrun::NumberStepController* numberStep(const QString& value, bool enabled,
                                                       const QString& disabledTip, QObject* owner);
  Q_INVOKABLE veyrun::BrowserController* browser(const QString& url, const QString& title,
                                                 QObject* owner);
  // The web page route's browser, on its {"url", "title"} argument; a missing entry is empty.
  Q_INVOKABLE veyrun::BrowserController* webView(const QVariant& argument, QObject* owner);

  // For steppers made in C++: their disabled tip shows as a toast.
  void showTipsOf(NumberStepController& step);

 private:
  template <typename T>
  T* adopt(T* controller);
  QObject* ownerOr(QObject* owner);

  Services services;
};

}  // namespace veyrun

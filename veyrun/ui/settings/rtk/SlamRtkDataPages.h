#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>

#include "ui/settings/rtk/SlamRtkDataController.h"
#include "widgets/EngineProvided.h"

namespace veyrun {

class Navigator;

struct SlamRtkDataPagesDeps {
  // The relayed-text subscription of a scanner (a SlamDevice); empty for one without RTK.
  std::function<SlamRtkDataController::Subscribe(QObject* device)> subscriptionOf;
  Navigator& navigator;
  SlamRtkDataController::Clock clock = [] { return QDateTime::currentDateTime(); };
};

// The RTK data page on the shell: opens it for a scanner and makes its controller (QML's
// singleton `SlamRtkDataPages`). UI thread only; the navigator outlives it.
class SlamRtkDataPages : public QObject, public EngineProvided<SlamRtkDataPages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit SlamRtkDataPages(SlamRtkDataPagesDeps deps, QObject* parent = nullptr);

  [[nodiscard]] static QUrl pageUrl();

  // Pushes the page of `device`.
  Q_INVOKABLE void open(QObject* device);
  // The page's controller, listening from now and closed with `owner`; null without a scanner.
  Q_INVOKABLE veyrun::SlamRtkDataController* controller(QObject* device, QObject* owner);
  Q_INVOKABLE void back();

 private:
  SlamRtkDataPagesDeps deps;
};

}  // namespace veyrun

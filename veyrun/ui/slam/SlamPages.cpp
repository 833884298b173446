#include "ui/slam/SlamPages.h"

#include <QGuiApplication>
#include <QUrl>

#include "route/ControllerRegistry.h"
#include "route/Routes.h"
#include "slam/controllers/SlamDevice.h"
#include "ui/slam/control/SlamPageController.h"

namespace veyrun {

SlamPages::SlamPages(SlamPageServices services,
                     std::function<std::shared_ptr<SlamDevice>(SlamDevice*)> share, QObject* parent)
    : QObject(parent), services(std::move(services)), share(std::move(share)) {}

SlamPages::~SlamPages() {
  // Pages still open go while the services they use are here.
  qDeleteAll(findChildren<SlamPage*>(Qt::FindDirectChildrenOnly));
}

SlamPage* SlamPages::open(QObject* device, QObject* owner) {
  auto* scanner = qobject_cast<SlamDevice*>(device);
  std::shared_ptr<SlamDevice> shared = scanner && share ? share(scanner) : nullptr;
  if (!shared) return nullptr;
  auto* page = new SlamPage(std::move(shared), services, owner ? owner : this);
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, page,
            &SlamPage::onApplicationStateChanged);
  }
  return page;
}

SlamPage* SlamPages::embed(QObject* owner) {
  auto* registered = qobject_cast<SlamPageController*>(
      services.controllers.find(QString::fromLatin1(SlamPage::controllerName)));
  if (!registered) return nullptr;
  auto* page = new SlamPage(*registered, services, owner ? owner : this);
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, page,
            &SlamPage::onApplicationStateChanged);
  }
  return page;
}

void SlamPages::close(QObject* page) {
  if (auto* leaving = qobject_cast<SlamPage*>(page)) leaving->deleteLater();
}

void SlamPages::registerRoute() {
  Routes::registerArgumentPage(
      QStringLiteral("/slam"), [](const QVariant& argument) -> std::optional<PageSpec> {
        auto* device = qobject_cast<SlamDevice*>(argument.value<QObject*>());
        if (!device) return std::nullopt;
        return PageSpec{QUrl(QStringLiteral("qrc:/ui/slam/SlamPage.qml")),
                        {{QStringLiteral("device"), QVariant::fromValue<QObject*>(device)}}};
      });
}

}  // namespace veyrun

/*
 * Makes work pages for QML and keeps track of those that borrow another screen's controller.
 * open() builds a page with its own controller; registerController() and embed() split the two,
 * one screen holding the registration while pages are laid over it. When that registration ends,
 * the pages embedded on its controller are deleted before the controller is removed. All pages
 * share the one `services` value held here, so this object must outlive them.
 */
#include "ui/slam/SlamPages.h"

#include <QGuiApplication>
#include <QUrl>

#include "route/ControllerRegistry.h"
#include "route/Routes.h"
#include "slam/controllers/SlamDevice.h"
#include "ui/slam/control/SlamPageController.h"
#include "utils/Detached.h"

namespace veyrun {

SlamPages::SlamPages(SlamPageServices services,
                     std::function<std::shared_ptr<SlamDevice>(SlamDevice*)> share, QObject* parent)
    : QObject(parent), services(std::move(services)), share(std::move(share)) {}

SlamPages::~SlamPages() {
  // Pages still open go while the services they use are here.
  qDeleteAll(findChildren<SlamPage*>(Qt::FindDirectChildrenOnly));
}

// `share` turns the raw pointer from QML into shared ownership, which keeps the scanner alive as
// long as the page. A foreign object, a missing `share` or an empty answer gives null.
SlamPage* SlamPages::open(QObject* device, QObject* owner) {
  auto* scanner = qobject_cast<SlamDevice*>(device);
  std::shared_ptr<SlamDevice> shared = scanner && share ? share(scanner) : nullptr;
  if (!shared) return nullptr;
  return followingTheApp(new SlamPage(std::move(shared), services, owner ? owner : this));
}

SlamPage* SlamPages::followingTheApp(SlamPage* page) {
  // The page is the connection's context, so the connection ends with it. Without a
  // QGuiApplication the page simply gets no life-cycle reports.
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
  // Pages are deleted by their owners without notice here, so entries that have become null are
  // swept out whenever a new one is added.
  std::erase_if(embedded, [](const QPointer<SlamPage>& shown) { return shown.isNull(); });
  embedded.emplace_back(page);
  return followingTheApp(page);
}

namespace {

// A registered work page controller; see SlamPages::registerController.
class RegisteredController final : public QObject {
 public:
  RegisteredController(ControllerRegistry& registry, QPointer<QObject> controller,
                       std::function<void(const QObject*)> dropViews)
      : registry(registry), controller(std::move(controller)), dropViews(std::move(dropViews)) {}
  // The order matters: embedded pages read the controller up to their own end, so they go first.
  // The entry is then removed only if it is still this controller, not one a later page registered
  // under the same name.
  ~RegisteredController() override {
    if (dropViews) dropViews(controller.data());
    const QString name = QString::fromLatin1(SlamPage::controllerName);
    if (controller && registry.find(name) == controller.data()) registry.remove(name);
  }
  RegisteredController(const RegisteredController&) = delete;
  RegisteredController& operator=(const RegisteredController&) = delete;

 private:
  ControllerRegistry& registry;
  QPointer<QObject> controller;
  std::function<void(const QObject*)> dropViews;
};

}  // namespace

// The returned object is the registration: destroying it drops the embedded pages and takes the
// controller out of the registry. Null means nothing was registered for the caller to hold.
std::unique_ptr<QObject> SlamPages::registerController(std::shared_ptr<SlamDevice> device) {
  if (!device) return nullptr;
  SlamPageController* controller = SlamPage::registerController(*device, services);
  if (!controller) return nullptr;
  return std::make_unique<RegisteredController>(
      services.controllers, QPointer<QObject>(controller),
      bound([this](const QObject* gone) { dropEmbedded(gone); }));
}

void SlamPages::askJobConfig(std::shared_ptr<SlamDevice> device) {
  if (!device) return;
  SlamWorkDialogs& dialogs = services.workDialogs;
  // Dialogs and device are passed as parameters because a coroutine keeps its parameters in its
  // own frame, whereas captures would die with this temporary lambda. `held` thus keeps the
  // scanner alive until the dialog is answered.
  detach([](SlamWorkDialogs& shown, std::shared_ptr<SlamDevice> held) -> QCoro::Task<> {
    const std::optional<SlamJobConfig> ignored = co_await shown.askJobConfig(held.get());
    static_cast<void>(ignored);
  }(dialogs, std::move(device)));
}

void SlamPages::dropEmbedded(const QObject* controller) {
  // Deleting a page nulls its guarded pointer in place and leaves the list's length alone, so the
  // loop stays valid; the empty entries are erased afterwards.
  for (const QPointer<SlamPage>& page : embedded) {
    // Direct: the controller goes right after, and the view reads it until it is gone.
    if (page && page->controller() == controller) delete page.data();
  }
  std::erase_if(embedded, [](const QPointer<SlamPage>& shown) { return shown.isNull(); });
}

// Deferred, since the request may come from a handler of the page's own items. Null or an object
// of another type is ignored.
void SlamPages::close(QObject* page) {
  if (auto* leaving = qobject_cast<SlamPage*>(page)) leaving->deleteLater();
}

void SlamPages::registerRoute() {
  Routes::registerArgumentPage(
      QStringLiteral("/slam"), [](const QVariant& argument) -> std::optional<PageSpec> {
        auto* device = qobject_cast<SlamDevice*>(argument.value<QObject*>());
        // An argument that holds no scanner yields no page, so the QML file can count on its
        // `device` property being set.
        if (!device) return std::nullopt;
        return PageSpec{QUrl(QStringLiteral("qrc:/ui/slam/SlamPage.qml")),
                        {{QStringLiteral("device"), QVariant::fromValue<QObject*>(device)}}};
      });
}

}  // namespace veyrun

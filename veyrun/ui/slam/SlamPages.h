#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include "ui/slam/SlamPage.h"
#include "utils/OwnedTask.h"
#include "widgets/EngineProvided.h"

namespace veyrun {

class SlamDevice;

// How the route "/slam" gets its work page: the singleton SlamPages the composition gives the
// engine makes one SlamPage per shown page, over the services given once for the run. UI
// thread only.
class SlamPages : public QObject, public TaskOwner, public EngineProvided<SlamPages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // `share` gives the known-device store's handle of the scanner a page names.
  SlamPages(SlamPageServices services,
            std::function<std::shared_ptr<SlamDevice>(SlamDevice*)> share,
            QObject* parent = nullptr);
  ~SlamPages() override;

  // The work page of `device` (a known SlamDevice), owned by `owner`, which the route's page
  // passes as itself; null for anything else.
  Q_INVOKABLE veyrun::SlamPage* open(QObject* device, QObject* owner);
  // The working view alone over the SlamPageController another screen has registered, owned
  // by `owner`; null while none is registered.
  Q_INVOKABLE veyrun::SlamPage* embed(QObject* owner);
  // For a screen that embeds the working view: registers a started SlamPageController for
  // `device` (which outlives the handle) under the page's name. Dropping the handle first
  // takes down the views embedded over it, then removes the controller.
  [[nodiscard]] std::unique_ptr<QObject> registerController(std::shared_ptr<SlamDevice> device);
  // The job configuration dialog for `device` outside a work page; the result is dropped and
  // nothing starts.
  void askJobConfig(std::shared_ptr<SlamDevice> device);
  // The page is left: its state goes on the next turn, once the items reading it are done.
  Q_INVOKABLE void close(QObject* page);

  [[nodiscard]] SlamPageServices& pageServices() { return services; }

  // Registers "/slam" for a scanner argument; another argument opens nothing (the route table
  // logs it).
  static void registerRoute();

 private:
  // The app's life cycle reaches the page's working view.
  SlamPage* followingTheApp(SlamPage* page);
  void dropEmbedded(const QObject* controller);

  SlamPageServices services;
  std::function<std::shared_ptr<SlamDevice>(SlamDevice*)> share;
  std::vector<QPointer<SlamPage>> embedded;
};

}  // namespace veyrun

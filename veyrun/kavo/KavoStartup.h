#pragma once

#include "app/ConnectivityChanges.h"
#include "app/KeychainSecureStore.h"
#include "kavo/KavoModule.h"
#include "kavo/KavoServices.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/CoordPages.h"
#include "kavo/ui/coord/system/CoordSystemScreens.h"
#include "kavo/ui/measure/MeasurePages.h"
#include "kavo/ui/project/ProjectScreens.h"
#include "kavo/ui/settings/cors/CorsPages.h"
#include "kavo/ui/status/ReceiverPages.h"
#include "utils/AppInstance.h"

class QQmlContext;

namespace veyrun {
class AppController;
class Navigator;
class TimerSource;
}  // namespace veyrun

namespace kavo {

// The module's composition in the app's shell: its objects are made with the shell and bound
// to the shell's navigator, the module starts when the shell calls start() after consent
// (with the build's edition), and its objects end, in reverse, before the shell objects they
// use. The members are made in the order they depend on each other. UI thread only.
class KavoStartup {
 public:
  // `app`, `navigator`, `context` and the run's `timers` outlive this.
  KavoStartup(veyrun::AppController& app, veyrun::Navigator& navigator, QQmlContext& context,
              veyrun::TimerSource& timers);
  KavoStartup(const KavoStartup&) = delete;
  KavoStartup& operator=(const KavoStartup&) = delete;

  // Starts the module once, after consent; `isTest` is true in DEV.
  void start(bool isTest);

 private:
  // The module's QML types and routes, registered before anything opens its pages.
  struct Registrations {
    Registrations();
  };

  Registrations registered;
  veyrun::Navigator& navigator;
  // Made before the module and ended after it: the module start uses them.
  veyrun::SystemConnectivityChanges connectivity;
  KavoServices services;
  // The module's modal layer, which the window's content shows.
  ModalLayer modal;
  veyrun::AppInstance<ModalLayer>::Scope modalInstalled{modal};
  // The module start's message dialogs (the APN hint) on that layer.
  ModalMessageDialogs dialogs{modal};
  // The coordinate-system page's controllers and the reader of stored systems they use.
  veyrun::KeychainSecureStore keychain;
  CoordinateSystemRepository coordSystems{keychain};
  // The project pages' controllers and the project select dialog.
  ProjectScreens projectScreens;
  CoordSystemScreens coordSystemScreens;
  KavoModule module;
  // Makes the point measurement page's controller.
  MeasurePages measurePages;
  // Makes the CORS pages' form states.
  CorsPages corsPages;
  // Makes the status details, static station and APN pages' controllers.
  ReceiverPages receiverPages;
  // Makes the coordinate point pages' controllers.
  CoordPages coordPages;
};

}  // namespace kavo

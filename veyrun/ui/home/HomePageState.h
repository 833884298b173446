#pragma once

#include <functional>
#include <memory>

#include <QPointer>

#include "route/PageLifecycle.h"
#include "ui/home/HomePageBase.h"
#include "ui/home/MultiselectController.h"
#include "ui/home/SlamDevicePageController.h"

namespace veyrun {

class ControllerRegistry;

// The device home's state: registers the add-device page's NFC controller and the delete
// selection when made, the device list controller while started (its onInit at once, onReady
// on the next turn of the event loop) and the firmware page's controller for the rest of the
// run, and passes the page's visibility on its route to the list controller. The desktop home
// runs it in place of its own interim start-up. UI thread only.
class HomePageState final : public HomePageBase {
 public:
  using MakeController = std::function<std::unique_ptr<SlamDevicePageController>()>;

  // `lifecycle`: the navigator's page notices, heard from initState to dispose; none without.
  HomePageState(ControllerRegistry& registry, MakeController makeController,
                PageLifecycle* lifecycle = nullptr);
  ~HomePageState() override;
  HomePageState(const HomePageState&) = delete;
  HomePageState& operator=(const HomePageState&) = delete;

  void initState(std::function<void()> startLiveView) override;
  void onVisible() override;
  void onInvisible() override;
  void dispose() override;
  void onLifecycleEvent(PageLifecycleEvent event);

  [[nodiscard]] MultiselectController* multiselect() const { return selection; }
  [[nodiscard]] SlamDevicePageController* controller() const { return devicePage; }

 private:
  ControllerRegistry& registry;
  MakeController makeController;
  QPointer<PageLifecycle> lifecycle;
  PageLifecycle::Subscription lifecycleSubscription;
  QPointer<MultiselectController> selection;
  QPointer<SlamDevicePageController> devicePage;
  bool started = false;
  bool disposed = false;
};

}  // namespace veyrun

#pragma once

#include <functional>
#include <memory>

namespace veyrun {

// The device home's state as the desktop home runs it: its construction, start-up, the page
// becoming visible and its disposal, while the desktop shows its own content. The desktop
// library links before the device list's, so the entry hands it over as a factory.
class HomePageBase {
 public:
  virtual ~HomePageBase() = default;
  // `startLiveView` starts the viewer and the live-data hub, which the desktop owns; the base
  // calls it at its place in the start-up.
  virtual void initState(std::function<void()> startLiveView) = 0;
  virtual void onVisible() = 0;
  virtual void onInvisible() = 0;
  virtual void dispose() = 0;

 protected:
  HomePageBase() = default;
  HomePageBase(const HomePageBase&) = default;
  HomePageBase& operator=(const HomePageBase&) = default;
};

using HomePageBaseFactory = std::function<std::unique_ptr<HomePageBase>()>;

}  // namespace veyrun

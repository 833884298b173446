#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QObject>

#include "route/Navigator.h"
#include "widgets/dialog/TimerSource.h"

class QWindow;

namespace veyrun {

// What a page hears of its life on the navigator's stack and in the main window.
enum class PageLifecycleEvent { push, visible, active, inactive, invisible, pop };

// Tells each page's listener of its life: "push" when it subscribes as the page just pushed,
// "visible" once the push is done, again when the page above it is popped or the window is
// restored, "invisible" when a page is pushed over it or the window is minimised, "active" and
// "inactive" with the window's focus, and "pop" when it leaves the stack. A page is known by
// its place on the stack. UI thread only; the navigator outlives it or owns it.
class PageLifecycle final : public QObject, public NavigatorObserver {
  Q_OBJECT

 public:
  using Listener = std::function<void(PageLifecycleEvent)>;

  // The listener of one page; ends the subscription when it goes.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(std::weak_ptr<PageLifecycle*> owner, std::uint64_t id)
        : owner(std::move(owner)), id(id) {}
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    void reset();

   private:
    std::weak_ptr<PageLifecycle*> owner;
    std::uint64_t id = 0;
  };

  PageLifecycle(Navigator& navigator, TimerSource& timers, QObject* parent = nullptr);
  ~PageLifecycle() override;

  // The app's notices, owned by the composition root; null before it exists.
  [[nodiscard]] static PageLifecycle* installed();
  static void install(PageLifecycle* lifecycle);

  // Subscribes the page on top of the stack: it hears "push" at once and "visible" on the
  // next turn of the timers.
  [[nodiscard]] Subscription subscribeTop(Listener listener);
  // Follows the window's minimised state and focus.
  void watch(QWindow& window);
  void setWindowVisible(bool visible);
  void setWindowActive(bool active);

  void didPush(const Route& route, const Route* previous) override;
  void didPop(const Route& route, const Route* previous) override;

 private:
  struct Entry {
    std::size_t depth = 0;
    Listener listener;
  };
  void tell(std::size_t depth, PageLifecycleEvent event);
  void unsubscribe(std::uint64_t id);
  [[nodiscard]] std::size_t topDepth() const { return navigator.routes().size(); }

  Navigator& navigator;
  TimerSource& timers;
  std::map<std::uint64_t, Entry> entries;
  std::uint64_t nextId = 1;
  bool windowVisible = true;
  bool navigatorGone = false;
  std::shared_ptr<PageLifecycle*> alive = std::make_shared<PageLifecycle*>(this);
};

}  // namespace veyrun

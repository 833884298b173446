/*
 * Turns stack changes and window state into events for page listeners. A page is identified by its
 * depth, the stack size while it is on top, so the first page has depth 1. The navigator callbacks
 * and window setters work out a depth, and tell() delivers the event to the entries stored for it.
 * Subscriptions and the delayed timer call reach the object through a weak pointer to `alive`,
 * which expires with it.
 */
#include "route/PageLifecycle.h"

#include <vector>

#include <QWindow>

namespace veyrun {
namespace {

PageLifecycle* installedLifecycle = nullptr;

}  // namespace

PageLifecycle::Subscription& PageLifecycle::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    owner = std::move(other.owner);
    // Clearing the id, with the owner moved out, leaves `other` empty, so its destructor ends
    // nothing.
    id = std::exchange(other.id, 0);
  }
  return *this;
}

void PageLifecycle::Subscription::reset() {
  if (const auto lifecycle = owner.lock(); lifecycle && id != 0) (*lifecycle)->unsubscribe(id);
  owner.reset();
  id = 0;
}

PageLifecycle::PageLifecycle(Navigator& navigator, TimerSource& timers, QObject* parent)
    : QObject(parent), navigator(navigator), timers(timers) {
  navigator.addObserver(this);
  // Owned by the navigator, the notices go after its members: it must not be asked then.
  connect(&navigator, &QObject::destroyed, this, [this] { navigatorGone = true; });
}

PageLifecycle::~PageLifecycle() {
  // QObject emits destroyed before it deletes its children, so the flag is set in time when the
  // navigator is the parent.
  if (!navigatorGone) navigator.removeObserver(this);
  if (installedLifecycle == this) installedLifecycle = nullptr;
}

PageLifecycle* PageLifecycle::installed() {
  return installedLifecycle;
}

void PageLifecycle::install(PageLifecycle* lifecycle) {
  installedLifecycle = lifecycle;
}

PageLifecycle::Subscription PageLifecycle::subscribeTop(Listener listener) {
  const std::uint64_t id = nextId++;
  const std::size_t depth = topDepth();
  entries.emplace(id, Entry{depth, std::move(listener)});
  tell(depth, PageLifecycleEvent::push);
  // The page subscribes while it is built, so the push is complete on the next turn.
  const std::weak_ptr<PageLifecycle*> weak = alive;
  static_cast<void>(timers.startSingleShot(std::chrono::milliseconds(0), [weak, depth] {
    const auto self = weak.lock();
    // If another page was pushed meanwhile, say this one has depth 2 and the stack now holds 3, it
    // stays silent here and hears "visible" from didPop() later.
    if (self && (*self)->topDepth() == depth && (*self)->windowVisible) {
      (*self)->tell(depth, PageLifecycleEvent::visible);
    }
  }));
  return Subscription(alive, id);
}

void PageLifecycle::watch(QWindow& window) {
  connect(&window, &QWindow::windowStateChanged, this,
          [this](Qt::WindowState state) { setWindowVisible(state != Qt::WindowMinimized); });
  connect(&window, &QWindow::activeChanged, this,
          [this, &window] { setWindowActive(window.isActive()); });
}

void PageLifecycle::setWindowVisible(bool visible) {
  // Going from normal to maximised calls this with true again, which must not repeat the event.
  if (visible == windowVisible) return;
  windowVisible = visible;
  tell(topDepth(), visible ? PageLifecycleEvent::visible : PageLifecycleEvent::invisible);
}

void PageLifecycle::setWindowActive(bool active) {
  tell(topDepth(), active ? PageLifecycleEvent::active : PageLifecycleEvent::inactive);
}

void PageLifecycle::didPush(const Route&, const Route* previous) {
  // The stack holds the new route already.
  if (previous) tell(topDepth() - 1, PageLifecycleEvent::invisible);
}

void PageLifecycle::didPop(const Route&, const Route*) {
  // The popped page was one deeper than the stack is now.
  const std::size_t gone = topDepth() + 1;
  tell(gone, PageLifecycleEvent::pop);
  // Entries go with their page; otherwise the next page pushed to this depth would share its
  // events with the old listeners.
  for (auto it = entries.begin(); it != entries.end();) {
    it = it->second.depth == gone ? entries.erase(it) : std::next(it);
  }
  if (windowVisible) tell(topDepth(), PageLifecycleEvent::visible);
}

void PageLifecycle::tell(std::size_t depth, PageLifecycleEvent event) {
  // A listener may end subscriptions while it runs.
  std::vector<std::uint64_t> ids;
  for (const auto& [id, entry] : entries) {
    if (entry.depth == depth) ids.push_back(id);
  }
  for (const std::uint64_t id : ids) {
    const auto found = entries.find(id);
    if (found == entries.end()) continue;
    // Copied because the listener may end its own subscription, which would destroy the function
    // while it runs.
    const Listener listener = found->second.listener;
    listener(event);
  }
}

void PageLifecycle::unsubscribe(std::uint64_t id) {
  entries.erase(id);
}

}  // namespace veyrun

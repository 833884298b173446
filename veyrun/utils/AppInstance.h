#pragma once

#include <utility>

#include <QtGlobal>

namespace veyrun {

// The one object of type T that the composition root owns for the run, for the few places
// that reach it through `T::instance()`. It is reachable while a `Scope` on it lives, so it
// never outlives its owner. UI thread only.
template <class T>
class AppInstance {
 public:
  // The installed object. A call outside the run is a composition mistake: the process stops.
  [[nodiscard]] static T& get() {
    if (!current) qFatal("%s: nothing installed", Q_FUNC_INFO);
    return *current;
  }
  // The installed object, or null outside the run.
  [[nodiscard]] static T* find() { return current; }

  // Installs `object` while it lives; the one installed before comes back after it.
  class Scope {
   public:
    explicit Scope(T& object) : previous(std::exchange(current, &object)) {}
    ~Scope() { current = previous; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    T* previous;
  };

 private:
  static inline T* current = nullptr;
};

}  // namespace veyrun

#pragma once

#include <functional>

#include "app/Preferences.h"
#include "app/TypedPreferences.h"
#include "utils/Observable.h"

namespace kavo {

// What every module configuration holds: the preference store it was loaded on and the
// channel that sends the object after each stored change. Getters read the store each time.
template <class T>
class Configuration {
 public:
  explicit Configuration(veyrun::Preferences& store) : prefs(store) {}
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;
  virtual ~Configuration() = default;

  // The object after each stored change, on a later turn of the event loop.
  [[nodiscard]] veyrun::Subscription changed(std::function<void(T&)> listener) {
    return channel.listen([fn = std::move(listener)](T* config) { fn(*config); });
  }

 protected:
  void announce() { channel.add(static_cast<T*>(this)); }

  veyrun::TypedPreferences prefs;

 private:
  veyrun::Broadcast<T*> channel;
};

}  // namespace kavo

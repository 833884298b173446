#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include <qcoro/qcorotask.h>
#include <QString>

#include "app/Preferences.h"
#include "app/SecureStore.h"
#include "kavo/data/config/CorsConfig.h"
#include "kavo/data/config/ModuleConfigs.h"
#include "utils/AppInstance.h"
#include "utils/AsyncMutex.h"
#include "utils/Result.h"

namespace kavo {

// `unavailable`: the CORS configuration's stores could not be opened; it is tried again at
// the next request.
enum class ConfigError { unsupported, unavailable };

// Hands out the one object of each module configuration type for the run, loading it on its
// first request. UI thread only.
class KavoConfigManager {
 public:
  // `secrets` holds the encrypted store's key; without it the CORS configuration is not
  // loaded. `casterHost` is the host of the two casters seeded into an empty list.
  explicit KavoConfigManager(veyrun::Preferences& store, veyrun::SecureStore* secrets = nullptr,
                             QString casterHost = {})
      : store(store), secrets(secrets), casterHost(std::move(casterHost)) {}
  KavoConfigManager(const KavoConfigManager&) = delete;
  KavoConfigManager& operator=(const KavoConfigManager&) = delete;

  // The installed manager of the run.
  [[nodiscard]] static KavoConfigManager& instance() {
    return veyrun::AppInstance<KavoConfigManager>::get();
  }

  // The object of type T; concurrent first requests receive the same one.
  template <class T>
  [[nodiscard]] QCoro::Task<veyrun::Result<T*, ConfigError>> getConfig() {
    auto guard = co_await loading.lock();
    co_return get<T>();
  }

  // The same without waiting: every configuration loads at once.
  template <class T>
  [[nodiscard]] veyrun::Result<T*, ConfigError> get() {
    if (auto it = configs.find(typeid(T)); it != configs.end()) {
      return static_cast<Holder<T>*>(it->second.get())->object.get();
    }
    auto loaded = load<T>();
    if (!loaded) return tl::unexpected(loaded.error());
    T* object = loaded->get();
    configs.emplace(typeid(T), std::make_unique<Holder<T>>(std::move(*loaded)));
    return object;
  }

 private:
  struct AnyHolder {
    virtual ~AnyHolder() = default;
  };
  template <class T>
  struct Holder final : AnyHolder {
    explicit Holder(std::unique_ptr<T> object) : object(std::move(object)) {}
    std::unique_ptr<T> object;
  };

  template <class T>
  static constexpr bool isPreferenceConfig =
      std::is_same_v<T, TtsConfig> || std::is_same_v<T, ConnectionConfig> ||
      std::is_same_v<T, StatusFloatingWindowConfig> || std::is_same_v<T, DeviceInfoConfig> ||
      std::is_same_v<T, StaticBaseConfig>;

  template <class T>
  veyrun::Result<std::unique_ptr<T>, ConfigError> load() {
    if constexpr (isPreferenceConfig<T>) {
      return std::make_unique<T>(store);
    } else if constexpr (std::is_same_v<T, CorsConfig>) {
      if (!secrets) {
        return veyrun::failure(ConfigError::unavailable, QStringLiteral("no secure store"));
      }
      auto loaded = CorsConfig::load(store, *secrets, casterHost);
      if (!loaded) return veyrun::failure(ConfigError::unavailable, loaded.error().detail);
      return std::move(*loaded);
    } else {
      return veyrun::failure(ConfigError::unsupported,
                             QStringLiteral("Unsupported configuration: ") + typeName<T>());
    }
  }

  template <class T>
  static QString typeName() {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(T).name());
  }

  veyrun::Preferences& store;
  veyrun::SecureStore* secrets;
  QString casterHost;
  veyrun::AsyncMutex loading;
  std::map<std::type_index, std::unique_ptr<AnyHolder>> configs;
};

}  // namespace kavo

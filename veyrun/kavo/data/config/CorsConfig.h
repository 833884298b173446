#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "app/SecureStore.h"
#include "common/database/StoreWatch.h"
#include "kavo/data/BaseRepository.h"
#include "kavo/data/Schemas.h"
#include "kavo/data/config/ConfigBase.h"
#include "kavo/data/models/cors/CorsSettings.h"
#include "utils/AsyncMutex.h"

namespace kavo {

enum class CorsConfigError { store, notFound, decode };

template <class T>
using CorsResult = veyrun::Result<T, CorsConfigError>;

// The module's CORS settings: the casters in the module store, their accounts in the encrypted
// store, the mount-point history, and the last choice in the preference store. Announces on
// its change channel only after saveLastSettings. UI thread only.
class CorsConfig final : public Configuration<CorsConfig>, public BaseRepository {
 public:
  // The labels of the two seeded casters; the host is the caster-host setting.
  static constexpr char cgcs2000Label[] = "千寻定位 CGCS2000";
  static constexpr char wgs84Label[] = "千寻位置 WGS84";

  CorsConfig(veyrun::Preferences& store, veyrun::SecureStore& secrets);

  // Seeds the two casters when none is stored.
  [[nodiscard]] static CorsResult<std::unique_ptr<CorsConfig>> load(veyrun::Preferences& store,
                                                                    veyrun::SecureStore& secrets,
                                                                    const QString& casterHost);

  [[nodiscard]] CorsResult<std::vector<CorsServer>> servers();
  // The whole list at once (queued), then after every change of the stored casters.
  [[nodiscard]] CorsResult<veyrun::Subscription> serverChanges(
      std::function<void(const std::vector<CorsServer>&)> listener);
  // Host and label trimmed; replaces the caster of that label or adds one.
  [[nodiscard]] QCoro::Task<CorsResult<CorsServer>> setServer(QString host, QString label,
                                                              int port);
  // Fails with notFound when no caster has the label.
  [[nodiscard]] QCoro::Task<CorsResult<void>> deleteServer(QString label);

  // The account of the first record of exactly this host.
  [[nodiscard]] QCoro::Task<CorsResult<std::optional<Account>>> getAccount(QString host);
  // One save at a time: a second save of a host finds and updates the first one's record.
  [[nodiscard]] QCoro::Task<CorsResult<Account>> saveAccount(QString host, QString username,
                                                             QString password);

  [[nodiscard]] CorsResult<std::vector<MountPointHistory>> mountPointHistories();
  [[nodiscard]] QCoro::Task<CorsResult<void>> updateMountPointHistory(QString name);
  [[nodiscard]] QCoro::Task<CorsResult<void>> removeMountPointHistory(QString name);

  void saveLastSettings(const CorsSettings& settings);
  // Moves an older last-server label into the new form first.
  [[nodiscard]] QCoro::Task<CorsResult<std::optional<CorsSettings>>> lastCorsSettings();

 private:
  veyrun::AsyncMutex accountSaving;
};

}  // namespace kavo

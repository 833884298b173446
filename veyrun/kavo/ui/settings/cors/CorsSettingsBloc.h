#pragma once

#include <variant>

#include "app/SecureStore.h"
#include "kavo/ui/settings/cors/CorsFormBloc.h"
#include "utils/OwnedTask.h"

namespace kavo {

class KavoConfigManager;
class KavoDevice;
class KavoRepository;

// The receiver's form: the mount point from the caster's table or typed, and an address and a
// port of 1 to 65535 before it may be saved.
using CorsSettingsState = CorsFormState<CorsFormRule::withAddress>;

using CorsSettingsEvent =
    std::variant<cors::Initialize, cors::SaveCorsSettings, cors::ServerAddressChanged,
                 cors::ServerPortChanged, cors::ServerUsernameChanged, cors::ServerPasswordChanged,
                 cors::GetSourceNode, cors::SourceNodeChanged, cors::SourceNodeListChanged,
                 cors::OperateStateChanged, cors::ServerChanged, cors::ServerListChanged,
                 cors::MountPointInputModeChanged, cors::MountPointInputChanged>;

struct CorsSettingsDeps {
  KavoRepository& receivers;
  KavoConfigManager& configs;
  // The secure key store where earlier versions kept caster accounts.
  veyrun::SecureStore& oldAccounts;
};

// The CORS settings page's controller: the CORS form with the mount point from the caster's
// table or typed, a fetch of the table and a save to the current receiver ("NTRIP"), after
// which the account, the last choice and the mount-point history are stored, whatever the
// receiver answered. Results go out as notifications, synchronously, after the events a
// handler added. UI thread only.
class CorsSettingsBloc final : public CorsFormBloc<CorsSettingsEvent, CorsFormRule::withAddress> {
 public:
  explicit CorsSettingsBloc(CorsSettingsDeps deps);
  ~CorsSettingsBloc() override;

 protected:
  veyrun::OwnedTask<> getSourceNode() override;
  veyrun::OwnedTask<> save() override;
  void restoreLast(const CorsSettings& last) override;

 private:
  [[nodiscard]] KavoDevice* device() const;
  veyrun::OwnedTask<> sendAndStore(KavoDevice* device, NTripInfo info);

  CorsSettingsDeps deps;
};

}  // namespace kavo

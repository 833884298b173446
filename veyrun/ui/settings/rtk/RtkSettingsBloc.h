#pragma once

#include <functional>
#include <variant>

#include <QString>

#include "app/SecureStore.h"
#include "kavo/rtk/core/NtripSourceGetter.h"
#include "kavo/ui/settings/cors/CorsFormBloc.h"
#include "utils/OwnedTask.h"

namespace kavo {
class KavoConfigManager;
}  // namespace kavo

namespace veyrun {

class SlamApi;
class TimerSource;

// The scanner's form: the module's CORS form without a typed mount point, and the validity
// rule of its own page (a mount point and an account; the address is the caster's).
using RtkSettingsState = kavo::CorsFormState<kavo::CorsFormRule::mountPointAndAccount>;

// The scanner form's events: the module's CORS form's, under the names of this page.
namespace rtk_settings {

using kavo::cors::GetSourceNode;
using kavo::cors::Initialize;
using kavo::cors::OperateStateChanged;
using kavo::cors::ServerAddressChanged;
using kavo::cors::ServerChanged;
using kavo::cors::ServerListChanged;
using kavo::cors::ServerPasswordChanged;
using kavo::cors::ServerPortChanged;
using kavo::cors::ServerUsernameChanged;
using kavo::cors::SourceNodeListChanged;
using RtkSourceNodeChanged = kavo::cors::SourceNodeChanged;
using RtkSaveCorsSettings = kavo::cors::SaveCorsSettings;

}  // namespace rtk_settings

using RtkSettingsEvent =
    std::variant<rtk_settings::Initialize, rtk_settings::ServerListChanged,
                 rtk_settings::ServerChanged, rtk_settings::ServerAddressChanged,
                 rtk_settings::ServerPortChanged, rtk_settings::ServerUsernameChanged,
                 rtk_settings::ServerPasswordChanged, rtk_settings::GetSourceNode,
                 rtk_settings::SourceNodeListChanged, rtk_settings::RtkSourceNodeChanged,
                 rtk_settings::OperateStateChanged, rtk_settings::RtkSaveCorsSettings>;

// "ServerPasswordChanged" and the like; never a password.
[[nodiscard]] QString eventToString(const RtkSettingsEvent& event);

using RtkCorsNotificationType = kavo::CorsNotificationType;
using CorsNotification = kavo::CorsNotification;

// "RtkCorsNotificationType." and the value's name.
[[nodiscard]] QString toString(RtkCorsNotificationType type);

struct RtkSettingsDeps {
  // The API service of the scanner the route stored.
  SlamApi& api;
  std::function<bool()> isConnected;
  kavo::KavoConfigManager& configs;
  // Where earlier versions kept caster accounts.
  SecureStore& oldAccounts;
  // The source-table fetch's clock and bounds.
  TimerSource& timers;
  kavo::NtripSourceSettings ntrip = {};
};

// The scanner RTK settings page's controller: the module's CORS form, with the caster's source
// table fetched directly and a save to the scanner ("/rtk/set_ntrip_server" then
// "/rtk/set_ntrip_mes"), after which the account, the last choice and the mount-point history
// are stored. A save fires RtkSettingsChanged once it has ended. UI thread only.
class RtkSettingsBloc final
    : public kavo::CorsFormBloc<RtkSettingsEvent, kavo::CorsFormRule::mountPointAndAccount> {
 public:
  explicit RtkSettingsBloc(RtkSettingsDeps deps);
  ~RtkSettingsBloc() override;

 protected:
  veyrun::OwnedTask<> getSourceNode() override;
  veyrun::OwnedTask<> save() override;

 private:
  RtkSettingsDeps deps;
};

}  // namespace veyrun

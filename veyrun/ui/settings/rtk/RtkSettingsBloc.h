#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include "app/SecureStore.h"
#include "kavo/data/Schemas.h"
#include "kavo/data/models/cors/CorsSettings.h"
#include "kavo/rtk/core/NtripSourceGetter.h"
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/ui/common/OperateState.h"
#include "kavo/ui/common/StateController.h"
#include "kavo/ui/settings/models/ServerAddress.h"
#include "kavo/ui/settings/models/ServerPort.h"
#include "slam/service/ResultData.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {
class CorsAccountLoader;
class CorsConfig;
class KavoConfigManager;
}  // namespace kavo

namespace veyrun {

class SlamApi;

struct RtkSettingsState {
  static constexpr int savingFlag = 2;
  static constexpr int gettingFlag = 4;
  // The port a text that is not a whole number gives.
  static constexpr int fallbackPort = 8001;

  std::vector<kavo::CorsServer> servers;
  std::optional<kavo::CorsServer> currentServer;
  QList<kavo::MountPointInfo> source;
  std::optional<kavo::MountPointInfo> sourceSelected;
  kavo::ServerAddress address = kavo::ServerAddress::pure(QString());
  kavo::ServerPort port = kavo::ServerPort::pure(8002);
  QString username;
  QString password;
  kavo::OperateState operateState;

  struct Changes {
    std::optional<std::vector<kavo::CorsServer>> servers = {};
    std::optional<std::optional<kavo::CorsServer>> currentServer = {};
    std::optional<QList<kavo::MountPointInfo>> source = {};
    std::optional<std::optional<kavo::MountPointInfo>> sourceSelected = {};
    std::optional<kavo::ServerAddress> address = {};
    std::optional<kavo::ServerPort> port = {};
    std::optional<QString> username = {};
    std::optional<QString> password = {};
    std::optional<kavo::OperateState> operateState = {};
  };
  [[nodiscard]] RtkSettingsState copyWith(const Changes& changes) const;

  // Field 1 of the chosen row.
  [[nodiscard]] std::optional<QString> mountPoint() const;
  [[nodiscard]] bool isSaving() const { return operateState.has(savingFlag); }
  [[nodiscard]] bool isGetting() const { return operateState.has(gettingFlag); }
  // A chosen row with a mount point that is not blank, and an account of at least two
  // characters each.
  [[nodiscard]] bool isValidForm() const;
  // Every field but the password.
  [[nodiscard]] QString toString() const;

  bool operator==(const RtkSettingsState&) const = default;
};

// The scanner form's events; the module's CORS form has namesakes.
namespace rtk_settings {

struct Initialize {
  bool operator==(const Initialize&) const = default;
};
struct ServerListChanged {
  std::vector<kavo::CorsServer> servers;
  bool operator==(const ServerListChanged&) const = default;
};
struct ServerChanged {
  kavo::CorsServer server;
  bool operator==(const ServerChanged&) const = default;
};
struct ServerAddressChanged {
  QString text;
  bool operator==(const ServerAddressChanged&) const = default;
};
struct ServerPortChanged {
  QString text;
  bool operator==(const ServerPortChanged&) const = default;
};
struct ServerUsernameChanged {
  QString text;
  bool operator==(const ServerUsernameChanged&) const = default;
};
// Its text form leaves the password out.
struct ServerPasswordChanged {
  QString text;
  bool operator==(const ServerPasswordChanged&) const = default;
};
struct GetSourceNode {
  bool operator==(const GetSourceNode&) const = default;
};
struct SourceNodeListChanged {
  QList<kavo::MountPointInfo> rows;
  bool operator==(const SourceNodeListChanged&) const = default;
};
struct RtkSourceNodeChanged {
  kavo::MountPointInfo row;
  bool operator==(const RtkSourceNodeChanged&) const = default;
};
struct OperateStateChanged {
  kavo::OperateState operateState;
  bool operator==(const OperateStateChanged&) const = default;
};
struct RtkSaveCorsSettings {
  bool operator==(const RtkSaveCorsSettings&) const = default;
};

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

enum class RtkCorsNotificationType {
  noDevice,
  setCorsSuccess,
  setCorsFail,
  setCorsTimeout,
  getSourceNodeTimeout,
  getSourceNodeSuccess,
  account
};

// "RtkCorsNotificationType." and the value's name.
[[nodiscard]] QString toString(RtkCorsNotificationType type);

// A result the form shows; only `account` carries the loaded account.
struct CorsNotification {
  RtkCorsNotificationType type = RtkCorsNotificationType::noDevice;
  std::optional<kavo::Account> account;

  [[nodiscard]] static CorsNotification noDevice() { return of(RtkCorsNotificationType::noDevice); }
  [[nodiscard]] static CorsNotification setCorsSuccess() {
    return of(RtkCorsNotificationType::setCorsSuccess);
  }
  [[nodiscard]] static CorsNotification setCorsFail() {
    return of(RtkCorsNotificationType::setCorsFail);
  }
  [[nodiscard]] static CorsNotification setCorsTimeout() {
    return of(RtkCorsNotificationType::setCorsTimeout);
  }
  [[nodiscard]] static CorsNotification getSourceNodeTimeout() {
    return of(RtkCorsNotificationType::getSourceNodeTimeout);
  }
  [[nodiscard]] static CorsNotification getSourceNodeSuccess() {
    return of(RtkCorsNotificationType::getSourceNodeSuccess);
  }

 private:
  [[nodiscard]] static CorsNotification of(RtkCorsNotificationType type) { return {type, {}}; }
};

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

// The scanner RTK settings page's controller: the casters and the chosen one, its account, a
// fetch of the caster's source table and a save to the scanner ("/rtk/set_ntrip_server" then
// "/rtk/set_ntrip_mes"), after which the account, the last choice and the mount-point history
// are stored. A save fires RtkSettingsChanged once it has ended. UI thread only.
class RtkSettingsBloc final
    : public kavo::StateController<RtkSettingsState, RtkSettingsEvent, CorsNotification> {
 public:
  explicit RtkSettingsBloc(RtkSettingsDeps deps);
  ~RtkSettingsBloc() override;

 protected:
  void onEvent(const RtkSettingsEvent& event) override;
  void onClose() override;

 private:
  void changeFlag(int flag, bool set);
  veyrun::OwnedTask<> initialize();
  void onServerListChanged(const std::vector<kavo::CorsServer>& servers);
  void onServerChanged(const kavo::CorsServer& server);
  void onSourceNodeListChanged(const QList<kavo::MountPointInfo>& rows);
  veyrun::OwnedTask<> loadAccount(QString host);
  veyrun::OwnedTask<> getSourceNode();
  veyrun::OwnedTask<> save();

  RtkSettingsDeps deps;
  std::shared_ptr<kavo::CorsAccountLoader> accounts;
  kavo::CorsConfig* corsConfig = nullptr;
  Subscription serverChanges;
};

}  // namespace veyrun

#pragma once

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
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/ui/common/OperateState.h"
#include "kavo/ui/common/StateController.h"
#include "kavo/ui/settings/models/ServerAddress.h"
#include "kavo/ui/settings/models/ServerPort.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {

class CorsAccountLoader;
class CorsConfig;
class KavoConfigManager;
class KavoDevice;
class KavoRepository;

struct CorsSettingsState {
  // The busy bits of `operateState`.
  static constexpr int savingFlag = 2;
  static constexpr int gettingFlag = 4;
  // The port a text that is not a whole number gives.
  static constexpr int fallbackPort = 8001;

  std::vector<CorsServer> servers;
  std::optional<CorsServer> currentServer;
  QList<MountPointInfo> source;
  std::optional<MountPointInfo> sourceSelected;
  MountPointInputMode mountPointInputMode = MountPointInputMode::auto_;
  ServerAddress address = ServerAddress::pure(QString());
  ServerPort port = ServerPort::pure(8002);
  QString username;
  QString password;
  QString mountPointInput;
  OperateState operateState;

  struct Changes {
    std::optional<std::vector<CorsServer>> servers = {};
    std::optional<std::optional<CorsServer>> currentServer = {};
    std::optional<QList<MountPointInfo>> source = {};
    std::optional<std::optional<MountPointInfo>> sourceSelected = {};
    std::optional<MountPointInputMode> mountPointInputMode = {};
    std::optional<ServerAddress> address = {};
    std::optional<ServerPort> port = {};
    std::optional<QString> username = {};
    std::optional<QString> password = {};
    std::optional<QString> mountPointInput = {};
    std::optional<OperateState> operateState = {};
  };
  [[nodiscard]] CorsSettingsState copyWith(const Changes& changes) const;

  [[nodiscard]] bool isSaving() const { return operateState.has(savingFlag); }
  [[nodiscard]] bool isGetting() const { return operateState.has(gettingFlag); }
  // The typed text in mode manual; the chosen row's mount point in mode auto.
  [[nodiscard]] std::optional<QString> mountPoint() const;
  // A mount point that is not blank, an account of at least two characters each, an address
  // and a port of 1 to 65535.
  [[nodiscard]] bool isValidForm() const;

  bool operator==(const CorsSettingsState&) const = default;
};

// The controller's events, in a namespace of their own: other forms have namesakes.
namespace cors {

struct Initialize {
  bool operator==(const Initialize&) const = default;
};
struct SaveCorsSettings {
  bool operator==(const SaveCorsSettings&) const = default;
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
struct ServerPasswordChanged {
  QString text;
  bool operator==(const ServerPasswordChanged&) const = default;
};
struct GetSourceNode {
  bool operator==(const GetSourceNode&) const = default;
};
struct SourceNodeChanged {
  MountPointInfo row;
  bool operator==(const SourceNodeChanged&) const = default;
};
struct SourceNodeListChanged {
  QList<MountPointInfo> rows;
  bool operator==(const SourceNodeListChanged&) const = default;
};
struct OperateStateChanged {
  OperateState operateState;
  bool operator==(const OperateStateChanged&) const = default;
};
struct ServerChanged {
  CorsServer server;
  bool operator==(const ServerChanged&) const = default;
};
struct ServerListChanged {
  std::vector<CorsServer> servers;
  bool operator==(const ServerListChanged&) const = default;
};
struct MountPointInputModeChanged {
  MountPointInputMode mode = MountPointInputMode::auto_;
  bool operator==(const MountPointInputModeChanged&) const = default;
};
struct MountPointInputChanged {
  QString text;
  bool operator==(const MountPointInputChanged&) const = default;
};
}  // namespace cors

using CorsSettingsEvent =
    std::variant<cors::Initialize, cors::SaveCorsSettings, cors::ServerAddressChanged,
                 cors::ServerPortChanged, cors::ServerUsernameChanged, cors::ServerPasswordChanged,
                 cors::GetSourceNode, cors::SourceNodeChanged, cors::SourceNodeListChanged,
                 cors::OperateStateChanged, cors::ServerChanged, cors::ServerListChanged,
                 cors::MountPointInputModeChanged, cors::MountPointInputChanged>;

enum class CorsNotificationType {
  noDevice,
  setCorsSuccess,
  setCorsFail,
  setCorsTimeout,
  getSourceNodeTimeout,
  getSourceNodeSuccess,
  account
};

// A result the page shows; only `account` carries the loaded account.
struct CorsNotification {
  CorsNotificationType type = CorsNotificationType::noDevice;
  std::optional<Account> account;

  [[nodiscard]] static CorsNotification of(CorsNotificationType type) { return {type, {}}; }
};

struct CorsSettingsDeps {
  KavoRepository& receivers;
  KavoConfigManager& configs;
  // The secure key store where earlier versions kept caster accounts.
  veyrun::SecureStore& oldAccounts;
};

// The CORS settings page's controller: the casters and the chosen one, its address and
// account, the mount point from the caster's table or typed, a fetch of the table and a save
// to the receiver ("NTRIP"), after which the account, the last choice and the mount-point
// history are stored. Results go out as notifications, synchronously, after the events a
// handler added. UI thread only.
class CorsSettingsBloc final
    : public StateController<CorsSettingsState, CorsSettingsEvent, CorsNotification> {
 public:
  explicit CorsSettingsBloc(CorsSettingsDeps deps);
  ~CorsSettingsBloc() override;

 protected:
  void onEvent(const CorsSettingsEvent& event) override;
  void onClose() override;

 private:
  [[nodiscard]] KavoDevice* device() const;
  void changeFlag(int flag, bool set);
  veyrun::OwnedTask<> initialize();
  void onServerListChanged(const std::vector<CorsServer>& servers);
  void onServerChanged(const CorsServer& server);
  void onSourceNodeListChanged(const QList<MountPointInfo>& rows);
  veyrun::OwnedTask<> loadAccount(QString host);
  veyrun::OwnedTask<> getSourceNode();
  veyrun::OwnedTask<> save();
  veyrun::OwnedTask<> sendAndStore(KavoDevice* device, NTripInfo info);

  CorsSettingsDeps deps;
  std::shared_ptr<CorsAccountLoader> accounts;
  CorsConfig* corsConfig = nullptr;
  veyrun::Subscription serverChanges;
};

}  // namespace kavo

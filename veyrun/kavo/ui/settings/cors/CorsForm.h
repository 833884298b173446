#pragma once

#include <optional>
#include <vector>

#include <QList>
#include <QString>

#include "kavo/data/Schemas.h"
#include "kavo/data/models/cors/CorsSettings.h"
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/ui/common/OperateState.h"
#include "kavo/ui/settings/models/ServerAddress.h"
#include "kavo/ui/settings/models/ServerPort.h"

// What the two CORS forms have in common, the receiver's page and the scanner's RTK page: the
// events, the notifications and the form's fields. Each page's controller adds its own way to
// fetch the source table and to save.
namespace kavo {

// The forms' events, in a namespace of their own: other forms have namesakes. The receiver's
// page takes them all; the scanner's has no typed mount point.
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
// Its text form leaves the password out.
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

enum class CorsNotificationType {
  noDevice,
  setCorsSuccess,
  setCorsFail,
  setCorsTimeout,
  getSourceNodeTimeout,
  getSourceNodeSuccess,
  account
};

// A result the form shows; only `account` carries the loaded account.
struct CorsNotification {
  CorsNotificationType type = CorsNotificationType::noDevice;
  std::optional<Account> account;

  [[nodiscard]] static CorsNotification of(CorsNotificationType type) { return {type, {}}; }
  [[nodiscard]] static CorsNotification noDevice() { return of(CorsNotificationType::noDevice); }
  [[nodiscard]] static CorsNotification setCorsSuccess() {
    return of(CorsNotificationType::setCorsSuccess);
  }
  [[nodiscard]] static CorsNotification setCorsFail() {
    return of(CorsNotificationType::setCorsFail);
  }
  [[nodiscard]] static CorsNotification setCorsTimeout() {
    return of(CorsNotificationType::setCorsTimeout);
  }
  [[nodiscard]] static CorsNotification getSourceNodeTimeout() {
    return of(CorsNotificationType::getSourceNodeTimeout);
  }
  [[nodiscard]] static CorsNotification getSourceNodeSuccess() {
    return of(CorsNotificationType::getSourceNodeSuccess);
  }
};

// The form's fields and what follows from them. The scanner's page never leaves mode auto.
struct CorsFormFields {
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
  [[nodiscard]] CorsFormFields withChanges(const Changes& changes) const;

  [[nodiscard]] bool isSaving() const { return operateState.has(savingFlag); }
  [[nodiscard]] bool isGetting() const { return operateState.has(gettingFlag); }
  // The typed text in mode manual; the chosen row's mount point (field 1) in mode auto.
  [[nodiscard]] std::optional<QString> mountPoint() const;
  // A mount point that is not blank and an account of at least two characters each.
  [[nodiscard]] bool hasMountPointAndAccount() const;
  // Every field but the password.
  [[nodiscard]] QString toString() const;

  bool operator==(const CorsFormFields&) const = default;
};

// What a page asks of its form before it may be saved, beyond a mount point and an account.
enum class CorsFormRule {
  mountPointAndAccount,
  // The receiver's page: also an address and a port of 1 to 65535.
  withAddress,
};

template <CorsFormRule rule>
struct CorsFormState : CorsFormFields {
  [[nodiscard]] CorsFormState copyWith(const Changes& changes) const {
    return CorsFormState{withChanges(changes)};
  }
  [[nodiscard]] bool isValidForm() const {
    if (!hasMountPointAndAccount()) return false;
    return rule != CorsFormRule::withAddress || (address.isValid() && port.isValid());
  }

  bool operator==(const CorsFormState&) const = default;
};

}  // namespace kavo

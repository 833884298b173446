#pragma once

#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include "kavo/common/utils/FormInput.h"
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/ui/common/OperateState.h"
#include "kavo/ui/common/StateController.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {

class KavoRepository;

enum class EmptyValidationError { empty };
[[nodiscard]] std::optional<EmptyValidationError> validateApnName(const QString& text);
// The APN name of the form; saving does not consult its validity.
using ApnInput = FormInput<EmptyValidationError, &validateApnName>;

// One preset of the receiver's operator.
struct ApnData {
  QString carrier;
  QString apn;
  QString username;
  QString password;
  bool operator==(const ApnData&) const = default;
};

struct ApnSettingsState {
  static constexpr int savingFlag = OperateState::defaultMask;

  ApnInfo deviceApn;
  ApnInput apn = ApnInput::pure();
  QString username;
  QString password;
  QList<ApnData> apnList;
  OperateState operateState;

  struct Changes {
    std::optional<ApnInfo> deviceApn = {};
    std::optional<ApnInput> apn = {};
    std::optional<QString> username = {};
    std::optional<QString> password = {};
    std::optional<QList<ApnData>> apnList = {};
    std::optional<OperateState> operateState = {};
  };
  [[nodiscard]] ApnSettingsState copyWith(const Changes& changes) const;
  [[nodiscard]] bool isSaving() const { return operateState.has(savingFlag); }
  bool operator==(const ApnSettingsState&) const = default;
};

enum class ApnNotificationType { noDevice, setSuccess, setFail, setTimeout };

struct Initialize {};
struct SaveCorsSettings {};
struct DeviceApnChanged {
  ApnInfo apn;
};
struct ApnChanged {
  QString apn;
};
struct ApnUsernameChanged {
  QString username;
};
struct ApnPasswordChanged {
  QString password;
};
struct OperateStateChanged {
  OperateState operateState;
};
using ApnSettingsEvent = std::variant<Initialize, SaveCorsSettings, DeviceApnChanged, ApnChanged,
                                      ApnUsernameChanged, ApnPasswordChanged, OperateStateChanged>;

// The APN page's controller: the receiver's APN setting as it reports it, the form, the
// presets of the receiver's operator, and the save ("APNMES") with its outcome as a notice
// on a later turn of the event loop. Only the receiver current at creation is read and
// followed. A refused save ("NACK") is a failed one. UI thread only.
class ApnSettingsBloc final
    : public StateController<ApnSettingsState, ApnSettingsEvent, ApnNotificationType> {
 public:
  explicit ApnSettingsBloc(KavoRepository& receivers);
  // On the run's repository.
  ApnSettingsBloc();

 protected:
  void onEvent(const ApnSettingsEvent& event) override;
  void onClose() override;

 private:
  veyrun::OwnedTask<> initialise();
  veyrun::OwnedTask<> save();
  veyrun::OwnedTask<> refresh();
  veyrun::OwnedTask<QList<ApnData>> presets(MccMnc code);
  void post(ApnNotificationType type);

  KavoRepository& receivers;
  veyrun::Subscription statusSubscription;
};

}  // namespace kavo

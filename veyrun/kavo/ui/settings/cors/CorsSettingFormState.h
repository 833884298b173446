#pragma once

#include <QtQml/qqmlregistration.h>

#include "kavo/ui/settings/cors/CorsFormModel.h"
#include "kavo/ui/settings/cors/CorsSettingsBloc.h"
#include "kavo/ui/status/NtripStatusController.h"

namespace kavo {

namespace cors_settings {

// The CORS settings page's form: the CORS form with the receiver's NTRIP status, the mount
// point from the caster's table or typed, and the typed one's history dialog. UI thread only.
class CorsSettingFormState final : public CorsFormModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(CorsSettingFormState)
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(QString mountPointText READ mountPointText NOTIFY fieldsChanged)
  Q_PROPERTY(bool manualMode READ manualMode NOTIFY stateChanged)
  Q_PROPERTY(QString selectedMountPoint READ selectedMountPoint NOTIFY stateChanged)

 public:
  struct Deps {
    std::unique_ptr<CorsSettingsBloc> bloc;
    KavoRepository& receivers;
    KavoConfigManager& configs;
    veyrun::ToastService& toasts;
    ModalLayer& modal;
    // Opens the server-add page with its slide-in route.
    std::function<void()> openServerAdd;
  };

  explicit CorsSettingFormState(Deps deps, QObject* parent = nullptr);
  ~CorsSettingFormState() override;

  [[nodiscard]] QString mountPointText() const { return mountPointField; }
  [[nodiscard]] bool manualMode() const;
  [[nodiscard]] QString selectedMountPoint() const;
  [[nodiscard]] CorsSettingsBloc& bloc() const { return static_cast<CorsSettingsBloc&>(control()); }
  [[nodiscard]] MountPointHistorySelectContentState* historyDialog() const {
    return historyContent;
  }

  Q_INVOKABLE void chooseMode(bool manual);
  Q_INVOKABLE void editMountPoint(const QString& text);
  // The auto select row: a fetch without a chosen row, else the dialog.
  Q_INVOKABLE void tapSelect();
  Q_INVOKABLE void openHistory();

 protected:
  void onFields(const CorsFormFields& state) override;

 private:
  KavoConfigManager& configs;
  NtripStatusController ntripStatus;
  QString mountPointField;
  QPointer<MountPointHistorySelectContentState> historyContent;
};

}  // namespace cors_settings
}  // namespace kavo

#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "kavo/ui/settings/cors/CorsFormModel.h"
#include "ui/settings/rtk/RtkSettingsBloc.h"

namespace kavo {
class ModalLayer;
}  // namespace kavo

namespace veyrun {

class ToastService;

// What the scanner's RTK settings form binds to: the module's CORS form with the scanner's
// NTRIP status panel and the mount point picked from the caster's table. UI thread only.
class CorsSettingFormState final : public kavo::CorsFormModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by RtkSettingsPages for its page")
  Q_PROPERTY(QString mountPoint READ mountPoint NOTIFY stateChanged)

 public:
  struct Deps {
    std::unique_ptr<RtkSettingsBloc> bloc;
    ToastService& toasts;
    kavo::ModalLayer& modal;
    // Opens the module's page for adding a CORS server.
    std::function<void()> openServerAdd;
    // The status panel's controller, made with the form as its parent; may be empty.
    std::function<QObject*(QObject* parent)> makeStatus = {};
  };

  explicit CorsSettingFormState(Deps deps, QObject* parent = nullptr);
  ~CorsSettingFormState() override;

  [[nodiscard]] QString mountPoint() const;
  [[nodiscard]] RtkSettingsBloc& bloc() const { return static_cast<RtkSettingsBloc&>(control()); }
  // The picker's content while it is open.
  [[nodiscard]] kavo::MountPointSelectContentState* picker() const { return mountPointDialog(); }

  // The mount-point row: a fetch without a chosen row, else the picker.
  Q_INVOKABLE void tapMountPoint();
};

}  // namespace veyrun

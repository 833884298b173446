#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "kavo/ui/settings/apn/ApnSettingsBloc.h"
#include "utils/Observable.h"

namespace veyrun {
class ControllerRegistry;
class ToastService;
}  // namespace veyrun

namespace kavo {

class SimInfoController;

// The APN form's side of its controller: the "RTK" panel's texts (the password masked), the
// form fields cut to their lengths, the presets, the save and its toasts. It registers the
// SIM reader for its own life. Owns the controller, made and initialised with it; after it
// goes no outcome is shown. UI thread only.
class ApnSettingsController final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_MOC_INCLUDE("kavo/ui/settings/apn/SimInfoController.h")
  Q_PROPERTY(QString deviceApnText READ deviceApnText NOTIFY stateChanged)
  Q_PROPERTY(QString deviceUsernameText READ deviceUsernameText NOTIFY stateChanged)
  Q_PROPERTY(QString devicePasswordText READ devicePasswordText NOTIFY stateChanged)
  Q_PROPERTY(QString apnName READ apnName NOTIFY stateChanged)
  Q_PROPERTY(QString username READ username NOTIFY stateChanged)
  Q_PROPERTY(QString password READ password NOTIFY stateChanged)
  Q_PROPERTY(QVariantList presets READ presets NOTIFY stateChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
  Q_PROPERTY(kavo::SimInfoController* simInfo READ simInfo CONSTANT)
  Q_PROPERTY(int apnMaxLength MEMBER apnMaxLength CONSTANT)
  Q_PROPERTY(int usernameMaxLength MEMBER usernameMaxLength CONSTANT)
  Q_PROPERTY(int passwordMaxLength MEMBER passwordMaxLength CONSTANT)

 public:
  static constexpr int apnMaxLength = 32;
  static constexpr int usernameMaxLength = 24;
  static constexpr int passwordMaxLength = 24;
  // How the panel shows a password that is set; its length stays hidden too.
  static constexpr char passwordMask[] = "******";

  struct Deps {
    veyrun::ToastService& toasts;
    veyrun::ControllerRegistry& registry;
    KavoRepository& receivers;
  };

  ApnSettingsController(std::unique_ptr<ApnSettingsBloc> bloc, Deps deps,
                        QObject* parent = nullptr);
  ~ApnSettingsController() override;

  [[nodiscard]] QString deviceApnText() const;
  [[nodiscard]] QString deviceUsernameText() const;
  [[nodiscard]] QString devicePasswordText() const;
  [[nodiscard]] QString apnName() const { return controller->state().apn.value(); }
  [[nodiscard]] QString username() const { return controller->state().username; }
  [[nodiscard]] QString password() const { return controller->state().password; }
  // Rows of {carrier, apn}.
  [[nodiscard]] QVariantList presets() const;
  [[nodiscard]] bool saving() const { return controller->state().isSaving(); }
  [[nodiscard]] SimInfoController* simInfo() const;

  Q_INVOKABLE void setApnName(const QString& text);
  Q_INVOKABLE void setUsername(const QString& text);
  Q_INVOKABLE void setPassword(const QString& text);
  // Replaces only the APN name with the preset's.
  Q_INVOKABLE void choosePreset(int index);
  Q_INVOKABLE void save();

  [[nodiscard]] ApnSettingsBloc& bloc() { return *controller; }

 Q_SIGNALS:
  void stateChanged();

 private:
  void onNotification(ApnNotificationType type);

  std::unique_ptr<ApnSettingsBloc> controller;
  Deps deps;
  QPointer<QObject> sim;
  veyrun::Subscription states;
  veyrun::Subscription notices;
};

}  // namespace kavo

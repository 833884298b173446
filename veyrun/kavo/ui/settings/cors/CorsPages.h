#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QUrl>

#include "widgets/EngineProvided.h"

namespace veyrun {
class Navigator;
class SecureStore;
class ToastService;
}  // namespace veyrun

namespace kavo {

namespace cors_settings {
class CorsSettingFormState;
}  // namespace cors_settings
namespace server_add {
class CorsSettingFormState;
}  // namespace server_add

class KavoConfigManager;
class KavoRepository;
class ModalLayer;

// Makes the CORS pages' form states on the run's services; each page asks for its own and
// parents it to itself, so it goes with the page. The QML reads it as the singleton `CorsPages`. UI
// thread only.
class CorsPages final : public QObject, public veyrun::EngineProvided<CorsPages> {
  Q_OBJECT
  Q_MOC_INCLUDE("kavo/ui/settings/cors/CorsServerAddPage.h")
  Q_MOC_INCLUDE("kavo/ui/settings/cors/CorsSettingFormState.h")

 public:
  struct Deps {
    KavoRepository& receivers;
    KavoConfigManager& configs;
    // Where earlier versions kept caster accounts.
    veyrun::SecureStore& oldAccounts;
    // Read when a page is made: the shell installs its toasts after the module's start.
    std::function<veyrun::ToastService&()> toasts;
    ModalLayer& modal;
    veyrun::Navigator& navigator;
    // The folder holding "kavo/".
    QUrl root;
  };

  explicit CorsPages(Deps deps, QObject* parent = nullptr);

  // Registers "/CORSSettingsPage" in the module's route table, its QML under `root`.
  static void registerRoutes(const QUrl& root);

  Q_INVOKABLE kavo::cors_settings::CorsSettingFormState* createCorsSettingForm(QObject* owner);
  Q_INVOKABLE kavo::server_add::CorsSettingFormState* createServerAddForm(QObject* owner);

 private:
  Deps deps;
};

}  // namespace kavo

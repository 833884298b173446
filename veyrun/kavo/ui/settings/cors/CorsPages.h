#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QUrl>

namespace veyrun {
class Navigator;
class SecureStore;
class ToastService;
}  // namespace veyrun

namespace kavo {

class KavoConfigManager;
class KavoRepository;
class ModalLayer;

// Makes the CORS pages' form states on the run's services; each page asks for its own and
// parents it to itself, so it goes with the page. The QML finds it as `corsPages`. UI thread
// only.
class CorsPages final : public QObject {
  Q_OBJECT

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

  Q_INVOKABLE QObject* createCorsSettingForm(QObject* owner);
  Q_INVOKABLE QObject* createServerAddForm(QObject* owner);

 private:
  Deps deps;
};

}  // namespace kavo

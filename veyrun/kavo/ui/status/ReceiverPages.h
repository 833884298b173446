#pragma once

#include <functional>

#include <QObject>
#include <QUrl>

namespace veyrun {
class ControllerRegistry;
class Navigator;
class ToastService;
}  // namespace veyrun

namespace kavo {

class KavoConfigManager;
class KavoRepository;
class ModalLayer;
class ProjectRepository;

// Makes the controllers of the receiver's pages (status details, static station, APN) on
// the run's services; each page asks for its own and parents it to itself, so it goes with
// the page. The QML finds it as `receiverPages`. UI thread only.
class ReceiverPages final : public QObject {
  Q_OBJECT

 public:
  // The project store and the shell's services are reached only when a page is made.
  struct Deps {
    KavoRepository& receivers;
    std::function<ProjectRepository&()> projects;
    KavoConfigManager& configs;
    std::function<veyrun::ToastService&()> toasts;
    ModalLayer& modal;
    veyrun::Navigator& navigator;
    std::function<veyrun::ControllerRegistry&()> registry;
  };

  explicit ReceiverPages(Deps deps, QObject* parent = nullptr);

  // Registers the five pages in the module's route table, their QML under `root` (the
  // folder holding "kavo/").
  static void registerRoutes(const QUrl& root);

  Q_INVOKABLE QObject* createDataView(QObject* owner);
  Q_INVOKABLE QObject* createStaticStation(QObject* owner);
  Q_INVOKABLE QObject* createApnSettings(QObject* owner);

 private:
  Deps deps;
};

}  // namespace kavo

#pragma once

#include <functional>

#include <QObject>
#include <QUrl>

#include "widgets/EngineProvided.h"

namespace veyrun {
class ControllerRegistry;
class Navigator;
class ToastService;
}  // namespace veyrun

namespace kavo {

class ApnSettingsController;
class RtkDataModel;
class StaticStationController;

class KavoConfigManager;
class KavoRepository;
class ModalLayer;
class ProjectRepository;

// Makes the controllers of the receiver's pages (status details, static station, APN) on
// the run's services; each page asks for its own and parents it to itself, so it goes with
// the page. The QML reads it as the singleton `ReceiverPages`. UI thread only.
class ReceiverPages final : public QObject, public veyrun::EngineProvided<ReceiverPages> {
  Q_OBJECT
  Q_MOC_INCLUDE("kavo/ui/measure/StaticStationController.h")
  Q_MOC_INCLUDE("kavo/ui/settings/apn/ApnSettingsController.h")
  Q_MOC_INCLUDE("kavo/ui/status/rtk_data/RtkDataModel.h")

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

  Q_INVOKABLE kavo::RtkDataModel* createDataView(QObject* owner);
  Q_INVOKABLE kavo::StaticStationController* createStaticStation(QObject* owner);
  Q_INVOKABLE kavo::ApnSettingsController* createApnSettings(QObject* owner);

 private:
  Deps deps;
};

}  // namespace kavo

#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "kavo/ui/measure/StaticStationBloc.h"
#include "utils/Observable.h"

namespace veyrun {
class Navigator;
class ToastService;
}  // namespace veyrun

namespace kavo {

class ModalLayer;

// The static-station page's side of its controller: the end-of-work button's state and tap,
// and what the page does with the outcomes (a toast without a receiver; the "No points"
// dialog, which leads back to the root and, on confirm, to entering a point). Owns the
// controller, made and initialised with it, and closes it when it goes. UI thread only.
class StaticStationController final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY stateChanged)

 public:
  struct Deps {
    veyrun::ToastService& toasts;
    ModalLayer& modal;
    veyrun::Navigator& navigator;
  };

  StaticStationController(std::unique_ptr<StaticStationBloc> bloc, Deps deps,
                          QObject* parent = nullptr);
  ~StaticStationController() override;

  [[nodiscard]] bool stopEnabled() const { return !controller->state().isStopping(); }
  // "End Work": one end attempt unless one is under way.
  Q_INVOKABLE void stopWork();

  [[nodiscard]] StaticStationBloc& bloc() { return *controller; }

 Q_SIGNALS:
  void stateChanged();

 private:
  void onResult(StaticStationResult result);
  void showNoPoints();

  std::unique_ptr<StaticStationBloc> controller;
  Deps deps;
  veyrun::Subscription states;
  veyrun::Subscription results;
};

}  // namespace kavo

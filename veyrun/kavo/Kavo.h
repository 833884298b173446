#pragma once

#include <QPointer>

#include "flavors/Flavor.h"
#include "kavo/KavoSeams.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "route/Navigator.h"
#include "utils/Observable.h"

namespace kavo {

// The module's start: once the user has agreed to the privacy terms it starts the module's
// services and the reactions to the receiver (status window, APN hint, first connection).
// UI thread only.
class Kavo {
 public:
  static constexpr char apnSettingsRoute[] = "/ApnSettingsPage";

  Kavo(KavoRepository& repository, KavoSeams seams);
  ~Kavo();
  Kavo(const Kavo&) = delete;
  Kavo& operator=(const Kavo&) = delete;

  // The installed module of the run.
  [[nodiscard]] static Kavo& instance();

  // Runs once; later calls do nothing. `navigator` is the screen context the module opens
  // its pages in; it may go before the module.
  void init(veyrun::Navigator& navigator, veyrun::KavoEdition edition, bool isTest);

  [[nodiscard]] bool isStarted() const { return started; }
  [[nodiscard]] veyrun::KavoEdition edition() const { return appEdition; }
  [[nodiscard]] bool isTest() const { return testFlag; }

 private:
  void applyStatusWindow();
  void onStatus(const RtkStatus& status);
  void onState(ConnectState state);

  KavoRepository& repository;
  KavoSeams seams;
  QPointer<veyrun::Navigator> navigator;
  veyrun::KavoEdition appEdition = veyrun::KavoEdition::veyrun;
  bool testFlag = false;
  bool started = false;
  veyrun::Subscription configListening;
  veyrun::Subscription statusListening;
  veyrun::Subscription stateListening;
};

}  // namespace kavo

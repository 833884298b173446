#pragma once

#include <chrono>
#include <optional>

#include <QLocale>
#include <QString>

#include "app/ConnectivityChanges.h"
#include "app/GlobalConfig.h"
#include "app/Preferences.h"
#include "app/SecureStore.h"
#include "kavo/KavoSeams.h"
#include "kavo/data/apn/CosaApnDatabase.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/data/config/ModuleStartConfig.h"
#include "kavo/data/report/ReportService.h"
#include "kavo/tts/QtSpeechEngine.h"
#include "kavo/tts/TtsManager.h"
#include "utils/AppInstance.h"

namespace kavo {

struct KavoServicesDeps {
  // The app's preference store.
  veyrun::Preferences& preferences;
  // The key-value box "kavo_report".
  veyrun::Preferences& reportBox;
  veyrun::ConnectivityChanges& connectivity;
  veyrun::ServiceHosts hosts;
  QLocale platformLocale;
  std::chrono::milliseconds reportTimeout;
  QString speechEngine;
  // Holds the encrypted store's key.
  std::unique_ptr<veyrun::SecureStore> secrets;
  // The host of the casters seeded into an empty list.
  QString casterHost;
};

// The module's services for one run, each owned here once: the configuration, the APN
// database, the device reports and the voice announcements. They outlive the module start
// that uses them. UI thread only.
class KavoServices {
 public:
  explicit KavoServices(KavoServicesDeps deps);
  ~KavoServices();
  KavoServices(const KavoServices&) = delete;
  KavoServices& operator=(const KavoServices&) = delete;

  // The installed services of the run.
  [[nodiscard]] static KavoServices& instance() { return veyrun::AppInstance<KavoServices>::get(); }

  // The module start's seams onto these services and the shell's message dialogs; the
  // floating status window is the module's own.
  [[nodiscard]] KavoSeams seams(MessageDialogs& dialogs);
  [[nodiscard]] ApnDatabase& apnDatabase() { return apn; }
  [[nodiscard]] KavoConfigManager& configs() { return configManager; }
  [[nodiscard]] ReportService& reports() { return reportService; }
  [[nodiscard]] TtsManager& tts() { return announcer; }
  // The secure key store ("veyrun"), where earlier versions also kept caster accounts.
  [[nodiscard]] veyrun::SecureStore& secureStore() { return *secrets; }

  // The app's services: the preference store, the box "kavo_report" and the settings of the
  // run's global state.
  [[nodiscard]] static KavoServicesDeps production(veyrun::ConnectivityChanges& connectivity);

 private:
  std::unique_ptr<veyrun::SecureStore> secrets;
  KavoConfigManager configManager;
  veyrun::AppInstance<KavoConfigManager>::Scope configInstalled{configManager};
  ModuleStartConfig startConfig;
  CosaApnDatabase apn;
  QtSpeechEngine speech;
  TtsManager announcer;
  ReportService reportService;
  veyrun::AppInstance<KavoServices>::Scope installed{*this};
};

}  // namespace kavo

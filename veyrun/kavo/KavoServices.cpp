/*
 * Builds the services the module start relies on, such as configuration, speech, announcements and
 * device reports, and hands them out as seams. production gathers their dependencies from the
 * app's global state, the constructor wires them together, and seams then lends out pointers to
 * them.
 */
#include "kavo/KavoServices.h"

#include "app/Global.h"
#include "app/IntPreference.h"
#include "app/KeychainSecureStore.h"

namespace kavo {
namespace {
// How long a device report waits for the cloud's answer.
constexpr veyrun::IntPreference reportTimeoutMs{
    .key = "Kavo.reportTimeoutMs", .defaultValue = 30000, .min = 100, .max = 600000};
}  // namespace

// configManager takes the raw pointer from the secrets member, since deps.secrets is empty after
// the move; secrets must therefore be built first and outlive it.
KavoServices::KavoServices(KavoServicesDeps deps)
    : secrets(std::move(deps.secrets)),
      configManager(deps.preferences, secrets.get(), deps.casterHost),
      startConfig(configManager),
      speech(deps.speechEngine),
      announcer(speech, configManager),
      reportService(ReportServiceDeps{.box = deps.reportBox,
                                      .connectivity = deps.connectivity,
                                      .hosts = deps.hosts,
                                      .platformLocale = deps.platformLocale,
                                      .transferTimeout = deps.reportTimeout}) {}

KavoServices::~KavoServices() = default;

// The pointers lead into this object and to the caller's dialogs, so both must outlive whoever
// uses the seams. The status window stays null, which lets KavoModule put in its own.
KavoSeams KavoServices::seams(MessageDialogs& dialogs) {
  return KavoSeams{.config = &startConfig,
                   .statusWindow = nullptr,
                   .dialogs = &dialogs,
                   .announcer = &announcer,
                   .reports = &reportService};
}

KavoServicesDeps KavoServices::production(veyrun::ConnectivityChanges& connectivity) {
  veyrun::Global& global = veyrun::Global::instance();
  veyrun::Preferences& preferences = global.prefs();
  // The report time-out, speech engine and caster host are read here once, so a later change of
  // those settings does not alter the returned values. Without any caster in the list the host is
  // empty, as front() needs at least one entry.
  return KavoServicesDeps{
      .preferences = preferences,
      .reportBox = global.box(QStringLiteral("kavo_report")),
      .connectivity = connectivity,
      .hosts = global.serviceHosts(),
      .platformLocale = QLocale::system(),
      .reportTimeout = std::chrono::milliseconds(reportTimeoutMs.read(preferences)),
      .speechEngine = preferences.text(QString::fromLatin1(QtSpeechEngine::engineKey))
                          .value_or(QString::fromLatin1(QtSpeechEngine::defaultEngine)),
      .secrets = std::make_unique<veyrun::KeychainSecureStore>(),
      .casterHost = global.rtkList().empty() ? QString() : global.rtkList().front().host,
  };
}

}  // namespace kavo

/*
 * Copies what a save needs out of the form's state into a plain record, then writes that record to
 * the configuration one step after another. The steps share nothing with the form, only the record
 * and the configuration.
 */
#include "kavo/ui/settings/cors/CorsFormBloc.h"

namespace kavo {

QCoro::Task<> storeCorsChoice(CorsConfig* config, CorsStoredChoice choice, CorsLogCategory log) {
  auto account = co_await config->saveAccount(choice.host, choice.username, choice.password);
  if (!account) {
    qCWarning(log).noquote() << "account of" << choice.host
                             << "not stored:" << account.error().detail;
  }
  // A failed account write is only logged, so the settings and the history still get their turn.
  if (choice.settings) config->saveLastSettings(*choice.settings);
  auto history = co_await config->updateMountPointHistory(choice.mountPoint);
  if (!history) {
    qCWarning(log).noquote() << "mount-point history not stored:" << history.error().detail;
  }
}

CorsStoredChoice storedChoiceOf(const CorsFormFields& sent) {
  // Without a mount point, the same empty string goes into the settings and on to the history
  // update.
  const QString mountPoint = sent.mountPoint().value_or(QString());
  CorsStoredChoice choice{.host = sent.address.value(),
                          .username = sent.username,
                          .password = sent.password,
                          .settings = std::nullopt,
                          .mountPoint = mountPoint};
  if (sent.currentServer) {
    choice.settings = CorsSettings{.server = sent.currentServer->name,
                                   .mountPointMode = sent.mountPointInputMode,
                                   .mountPointName = mountPoint};
  }
  return choice;
}

}  // namespace kavo

/*
 * Starts the module's services once and then reacts to the receiver and the configuration. init
 * shows the status window if configured, starts the announcer and reports, and subscribes to
 * status and connection changes. A missing service is logged and passed over, so the rest still
 * starts.
 */
#include "kavo/Kavo.h"

#include "kavo/generated/l10n/S.h"
#include "kavo/rtk/core/RtkConsole.h"
#include "utils/AppInstance.h"

namespace kavo {

Kavo::Kavo(KavoRepository& repository, KavoSeams seams) : repository(repository), seams(seams) {}

Kavo::~Kavo() = default;

Kavo& Kavo::instance() {
  return veyrun::AppInstance<Kavo>::get();
}

void Kavo::init(veyrun::Navigator& screens, veyrun::KavoEdition edition, bool isTest) {
  if (started) return;
  started = true;
  appEdition = edition;
  testFlag = isTest;
  navigator = &screens;
  if (seams.config && seams.statusWindow) {
    // Applied once by hand for the setting as it stands; the listener below covers later changes.
    applyStatusWindow();
    configListening = seams.config->listenStatusWindow([this] { applyStatusWindow(); });
  } else {
    const char* missing = seams.config ? "no status window yet" : "no module configuration yet";
    qCInfo(rtkConsole).noquote() << QString::fromLatin1(missing) + ": the window stays off";
  }
  if (seams.announcer) {
    seams.announcer->init(repository);
  } else {
    qCInfo(rtkConsole) << "no voice announcements yet";
  }
  statusListening = repository.listenRtkStatus([this](const RtkStatus& s) { onStatus(s); });
  stateListening = repository.listenState([this](ConnectState state) { onState(state); });
  if (seams.reports) {
    seams.reports->init(isTest);
  } else {
    qCInfo(rtkConsole) << "no device reports yet";
  }
}

void Kavo::applyStatusWindow() {
  KavoStartConfig& config = *seams.config;
  StatusWindow& window = *seams.statusWindow;
  if (!config.isShow()) {
    window.remove();
    return;
  }
  // The listener fires for other settings too, such as the expand state this window's own callback
  // writes, so a window already up is left alone.
  if (window.isShowing()) return;
  window.show(config.isExpand(), [&config](bool expanded) { config.setExpand(expanded); });
}

void Kavo::onStatus(const RtkStatus& status) {
  KavoDevice* device = repository.device();
  if (!device || device->apnHintShown() || !status.network().has(NetworkError::apn)) return;
  // Marked before the dialog is tried, so repeated statuses with the same APN error neither stack
  // dialogs nor repeat the console line.
  device->markApnHintShown();
  if (!seams.dialogs) {
    qCInfo(rtkConsole) << "no message dialog yet: the APN hint is not shown";
    return;
  }
  const l10n::S s = l10n::S::current();
  seams.dialogs->showMessageDialog(s.apnConfigHintTitle(), s.apnConfigHintContent(), [this] {
    // The dialog may be confirmed after the navigator has gone; the QPointer is null by then and
    // the confirmation does nothing.
    if (navigator) {
      navigator->pushNamedAndRemoveUntil(QString::fromLatin1(apnSettingsRoute), {},
                                         QStringLiteral("/"));
    }
  });
}

void Kavo::onState(ConnectState state) {
  if (state != ConnectState::connected || !seams.config) return;
  if (!seams.config->isFirstConnect()) return;
  // Cleared so that only the first connection turns the window on; a user who hides it later keeps
  // it hidden on reconnecting. The window itself follows through the configuration listener.
  seams.config->clearFirstConnect();
  seams.config->setShow(true);
}

}  // namespace kavo

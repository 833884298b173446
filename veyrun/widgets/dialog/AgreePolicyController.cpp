/*
 * Drives the consent window: it builds the texts once, then takes a single answer, stores it and
 * either closes the window or ends the app. The state leaves open only once, so whichever answer
 * comes first wins and later taps are ignored. Links open the agreements without touching that
 * state.
 */
#include "widgets/dialog/AgreePolicyController.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include "app/Agreements.h"
#include "app/Global.h"
#include "flavors/Flavor.h"
#include "widgets/dialog/AgreePolicyText.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(consentLog, "veyrun.widgets.consent")

const QString webViewRoute = QStringLiteral("/showWebView");

AgreePolicyActions withDefaults(AgreePolicyActions actions) {
  // Fills in only a missing exit action, which lets disagree() call exitApp without a check; the
  // other two actions may stay empty and are tested before use.
  if (!actions.exitApp) actions.exitApp = [](int code) { QCoreApplication::exit(code); };
  return actions;
}
}  // namespace

// summaryText must be declared before runModel in the class, since members are initialised in
// declaration order and the split reads the finished summary.
AgreePolicyController::AgreePolicyController(Global& global, AgreePolicyActions actions,
                                             QObject* parent)
    : QObject(parent),
      global(global),
      actions(withDefaults(std::move(actions))),
      titleText(AgreePolicyText::title()),
      summaryText(AgreePolicyText::summary(F::title(), global.isZh())),
      agreeLabel(AgreePolicyText::agreeText()),
      disagreeLabel(AgreePolicyText::disagreeText()),
      runModel(PrivacyView::split(
          summaryText,
          {AgreePolicyText::userAgreementKey(), AgreePolicyText::privacyAgreementKey()},
          F::title())) {}

void AgreePolicyController::agree() {
  if (state != State::open) return;
  state = State::agreed;
  store(true);
  if (actions.onAgreed) actions.onAgreed();
  Q_EMIT isOpenChanged();
}

void AgreePolicyController::disagree() {
  if (state != State::open) return;
  // isOpen stays true in this state, so no change signal is needed.
  state = State::leaving;
  store(false);
  actions.exitApp(0);
}

void AgreePolicyController::openLink(const QString& key) {
  if (!actions.pushNamed) return;
  // The key is the bracketed name, while the page title gets the bare name; a key that matches
  // neither agreement does nothing.
  if (key == AgreePolicyText::userAgreementKey()) {
    actions.pushNamed(webViewRoute,
                      {{QStringLiteral("url"), Agreements::userAgreement()},
                       {QStringLiteral("title"), AgreePolicyText::userAgreementName()}});
  } else if (key == AgreePolicyText::privacyAgreementKey()) {
    actions.pushNamed(webViewRoute,
                      {{QStringLiteral("url"), Agreements::privacyAgreement()},
                       {QStringLiteral("title"), AgreePolicyText::privacyAgreementName()}});
  }
}

void AgreePolicyController::store(bool agreed) {
  global.setAgreedPolicy(agreed);
  // Written out at once because the app may exit right after this call.
  if (!global.prefs().sync()) {
    qCWarning(consentLog) << "the consent answer could not be written to the preferences";
  }
}

}  // namespace veyrun

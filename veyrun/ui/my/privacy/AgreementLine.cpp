/*
 * Builds the consent sentence from a lead text and two document names, and opens either document
 * on the web page screen. The language is asked for on each read, so one test decides both the
 * separator after the first link and the blank after the lead. Opening goes through a static
 * helper that needs only a navigator, which lets other pages use it without an instance.
 */
#include "ui/my/privacy/AgreementLine.h"

#include <QVariantMap>

#include "app/Agreements.h"
#include "app/Messages.h"
#include "route/Navigator.h"

namespace veyrun {

AgreementLine::AgreementLine(Navigator& navigator, std::function<bool()> isZh, QObject* parent)
    : QObject(parent), navigator(navigator), isZh(std::move(isZh)) {}

QString AgreementLine::leadText() const {
  return Messages::text("loginPageHaveRead", "I have read and agree to");
}

QString AgreementLine::userAgreementText() const {
  // An empty isZh counts as "not Chinese" and gives the blank; calling an empty std::function
  // would throw.
  return QStringLiteral("《") + Messages::text("agreementUserAgreement", "User Agreement") +
         QStringLiteral("》") + (isZh && isZh() ? QStringLiteral("、") : QStringLiteral(" "));
}

QString AgreementLine::privacyAgreementText() const {
  return QStringLiteral("《") + Messages::text("agreementPrivacyAgreement", "Privacy Agreement") +
         QStringLiteral("》");
}

bool AgreementLine::leadSpaced() const {
  return !(isZh && isZh());
}

void AgreementLine::openUserAgreement() {
  openDocument(navigator, Agreements::userAgreement(),
               Messages::text("agreementUserAgreement", "User Agreement"));
}

void AgreementLine::openPrivacyAgreement() {
  openDocument(navigator, Agreements::privacyAgreement(),
               Messages::text("agreementPrivacyAgreement", "Privacy Agreement"));
}

void AgreementLine::openDocument(Navigator& navigator, const QString& url, const QString& title) {
  navigator.pushNamed(QStringLiteral("/showWebView"),
                      QVariantMap{{QStringLiteral("url"), url}, {QStringLiteral("title"), title}});
}

}  // namespace veyrun

/*
 * Offers four documents as rows and opens the tapped one on the web page screen, titled with the
 * row's own label. Labels and addresses are tied together by row number alone, so the order of the
 * label list and the cases of the address switch must change together.
 */
#include "ui/my/privacy/PrivacyController.h"

#include "app/Agreements.h"
#include "app/Messages.h"
#include "ui/my/privacy/AgreementLine.h"

namespace veyrun {

PrivacyController::PrivacyController(Navigator& navigator, QObject* parent)
    : QObject(parent), navigator(navigator) {}

QString PrivacyController::title() const {
  return Messages::text("privacyPage", "Permissions and Privacy");
}

QStringList PrivacyController::labels() const {
  return {Messages::text("privacyPageCollectList", "Personal Information Collection List"),
          Messages::text("privacyPageThirdPartySdk", "Third-party SDK"),
          Messages::text("privacyPageUserAgreement", "User Agreement"),
          Messages::text("privacyPagePrivacyAgreement", "Privacy Agreement")};
}

QString PrivacyController::addressOf(int row) {
  switch (row) {
    case 0:
      return Agreements::personalInfo();
    case 1:
      return Agreements::thirdPartySdk();
    case 2:
      return Agreements::userAgreement();
    case 3:
      return Agreements::privacyAgreement();
    default:
      return {};
  }
}

void PrivacyController::open(int row) {
  const QStringList rows = labels();
  // Keeps the index valid for rows.at: with four labels, -1 and 4 open nothing.
  if (row < 0 || row >= rows.size()) return;
  AgreementLine::openDocument(navigator, addressOf(row), rows.at(row));
}

}  // namespace veyrun

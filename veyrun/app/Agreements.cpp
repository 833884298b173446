/*
 * Works out where a legal document is found for the running edition. The four document getters
 * pass address() a catalogue key and page name per edition; it picks one pair, asks the catalogue
 * for the text and puts the result on the host read from the preferences. Nothing is kept between
 * calls, so a change of language or host shows at the next call.
 */
#include "app/Agreements.h"

#include <optional>

#include <QUrl>

#include "app/Global.h"
#include "app/Messages.h"
#include "flavors/Flavor.h"

namespace veyrun {
namespace {

constexpr TextPreference agreementHost{"Agreements.host", "https://" VEYRUN_AGREEMENT_HOST};

// The path, query and fragment of an address on the maker's host, else none.
std::optional<QString> onMakersHost(const QUrl& url) {
  // Compares with the preference's default, not its current value, so catalogue addresses are
  // still recognised after the preference points elsewhere. QUrl::port() is -1 when no port is
  // written, so an explicit 443 does not match an address without one.
  const QUrl maker(agreementHost.defaultText());
  if (url.scheme() != maker.scheme() || url.host() != maker.host() || url.port() != maker.port()) {
    return std::nullopt;
  }
  return url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}

// One document: its catalogue key and English page for the product and the
// partner edition.
struct Document {
  // The getters fill this by position, and all four fields share one type: reordering them would
  // compile and silently swap keys and pages.
  const char* veyrunKey;
  const char* veyrunPage;
  const char* pimraKey;
  const char* pimraPage;
};

QString address(const Document& document) {
  const auto [key, page] = [&]() -> std::pair<const char*, const char*> {
    switch (F::appFlavor()) {
      case Flavor::VEYRUN:
        return {document.veyrunKey, document.veyrunPage};
      case Flavor::Pimra:
        return {document.pimraKey, document.pimraPage};
      case Flavor::factory:
        break;
    }
    return {nullptr, nullptr};
  }();
  if (!key) return {};
  // The second argument is the built-in English path: page "veyrun_private" becomes
  // "/private/veyrun_private_en.html".
  const QString text =
      Messages::text(QString::fromLatin1(key), QStringLiteral("/private/%1_en.html").arg(page));
  const QUrl url(text);
  QString path = text;
  // Text without a web scheme is taken as a path already and skips the host check.
  if (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https")) {
    const auto onMaker = onMakersHost(url);
    if (!onMaker) return text;
    path = *onMaker;
  }
  QString base = Agreements::host();
  // One trailing slash is dropped so that the join below has a single one: host "h/" with path
  // "/p" or "p" gives "h/p" both times.
  if (base.endsWith('/')) base.chop(1);
  return path.startsWith('/') ? base + path : base + '/' + path;
}
}  // namespace

QString Agreements::privacyAgreement() {
  return address(
      {"Privacy_Agreement", "veyrun_private", "Privacy_Agreement_Pimra", "pimra_private"});
}

QString Agreements::userAgreement() {
  return address({"User_Agreement", "veyrun_user", "User_Agreement_Pimra", "pimra_user"});
}

QString Agreements::thirdPartySdk() {
  return address({"Third_Party_SDK", "veyrun_sdk", "Third_Party_SDK_Pimra", "pimra_sdk"});
}

QString Agreements::personalInfo() {
  return address({"Personal_Info", "veyrun_person", "Personal_Info_Pimra", "pimra_person"});
}

TextPreference Agreements::hostPreference() {
  return agreementHost;
}

QString Agreements::host() {
  return agreementHost.read(Global::instance().prefs());
}

}  // namespace veyrun

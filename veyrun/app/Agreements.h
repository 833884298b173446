#pragma once

#include <QString>

#include "app/TextPreference.h"

namespace veyrun {

// The addresses of the four legal documents for the running edition and the
// current language. The catalogues give each document's address on the maker's web
// host (or its path there); the app answers it on the host of the preference, read
// at each call. An address on another host stands as the catalogue gives it. The
// factory edition has no documents and answers "".
class Agreements {
 public:
  // The web host of the documents, scheme included ("Agreements.host", the maker's web host by
  // default); tests point it at loopback.
  [[nodiscard]] static TextPreference hostPreference();

  [[nodiscard]] static QString privacyAgreement();
  [[nodiscard]] static QString userAgreement();
  [[nodiscard]] static QString thirdPartySdk();
  [[nodiscard]] static QString personalInfo();

  // The preference's host of the installed global state.
  [[nodiscard]] static QString host();
};

}  // namespace veyrun

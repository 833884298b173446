#pragma once

#include <QString>

namespace veyrun {

// The addresses of the four legal documents for the running edition and the
// current language. The catalogues give each document's path on the maker's web
// host (or a full address); the factory edition has no documents and answers "".
class Agreements {
 public:
  [[nodiscard]] static QString privacyAgreement();
  [[nodiscard]] static QString userAgreement();
  [[nodiscard]] static QString thirdPartySdk();
  [[nodiscard]] static QString personalInfo();

  // The web host the paths live on, scheme included. Until the maker's host is
  // configured it lies under the reserved ".invalid" domain, so nothing leaves.
  [[nodiscard]] static QString host();
  static void setHost(QString host);
  [[nodiscard]] static QString defaultHost();
};

}  // namespace veyrun
